# Makes the publishers' tools zip from a built release tree (run after the users' packages):
#   OUT/NAME.zip   the FILES (SOURCE=NAME_IN_ZIP|...) in a folder NAME, in sorted order
# Every time stamp in it is SOURCE_DATE_EPOCH's, like the users' packages (scripts/release.sh sums
# them all). With JV_SIGN_CERT set, the programs in it are signed as the users' program is (SIGN,
# with SIGN_URL as the signature's URL).
foreach(var OUT WORK NAME PYTHON FILES SIGN SIGN_URL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_publisher_tools.cmake: -D${var}= is missing")
  endif()
endforeach()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must give the zip's time stamp (scripts/release.sh sets it)")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/${NAME})
set(entries "")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(pair IN LISTS FILES)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  file(COPY_FILE ${source} ${WORK}/${NAME}/${target})
  if(NOT "$ENV{JV_SIGN_CERT}" STREQUAL "" AND target MATCHES "\\.(exe|dll)$")
    set(ENV{JV_SIGN_URL} "${SIGN_URL}")
    execute_process(COMMAND ${SIGN} ${WORK}/${NAME}/${target} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  list(APPEND entries ${NAME}/${target})
endforeach()
list(SORT entries)
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_zip.py ${OUT}/${NAME}.zip ${WORK}
                        $ENV{SOURCE_DATE_EPOCH} ${entries}
                COMMAND_ERROR_IS_FATAL ANY)
