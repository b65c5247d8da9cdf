# jv_delay_load(TARGET LIBRARY FUNCTIONS NAME...): TARGET's calls of the named functions of LIBRARY
# (a system library such as comctl32) are delay-imported. The system loads a statically imported
# library, and every library that one loads, before the entry point runs, while the program's own
# folder is still searched first; a delay-loaded one is loaded on its first call, by name, after the
# entry point has restricted the search to the system folder (win/system_library.h). Side-by-side
# redirection by the manifest (comctl32 version 6) works as before.
#
# The delay imports hold exactly the functions named, each as the toolchain's import library for
# LIBRARY decorates it, and are linked as objects ahead of the libraries. Another library's
# function of a similar name (user32's TrackMouseEvent beside comctl32's _TrackMouseEvent, which
# differ on i686 only by the leading underscore) is never among them; a function of LIBRARY that is
# called but not named here becomes an ordinary import, which jv_check_imports refuses for a
# library that is not a KnownDLL. After the link the image's delay-import directory is filled in:
# GNU ld leaves it empty, and Windows' tools read the delay imports from it.
function(jv_delay_load target library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" FUNCTIONS)
  set(dir ${CMAKE_BINARY_DIR}/delay-load)
  set(def ${dir}/${library}.def)
  set(delay ${dir}/lib${library}_delay.a)
  set(members ${dir}/${library}_members)
  find_file(jv_import_${library} lib${library}.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} ${jv_import_${library}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  set(exports "")
  foreach(function IN LISTS arg_FUNCTIONS)
    # The import library's "__imp_" symbol: the C name, on i686 with the one leading underscore of
    # the decoration and the "@bytes" of stdcall.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(pattern " I __imp__(${function}@[0-9]+)\n")
    else()
      set(pattern " I __imp_(${function})\n")
    endif()
    if(NOT symbols MATCHES "${pattern}")
      message(FATAL_ERROR "jv_delay_load: ${library}.dll has no function ${function} in ${jv_import_${library}}")
    endif()
    string(APPEND exports "${CMAKE_MATCH_1}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${library}.dll\nEXPORTS\n${exports}" @ONLY)
  # The delay-import library's members, linked as objects in the order of their names (head,
  # one per function, tail), as the linker's import sections expect them; then an empty
  # descriptor to end the list of descriptors, which dlltool leaves open. Members taken from the
  # archive itself mislink on i686: their thunks resolve to address 0.
  set(stem lib${library}_delay_a)
  set(objects ${members}/${stem}_h.o)
  list(LENGTH arg_FUNCTIONS count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(LENGTH "${i}" digits)
    math(EXPR zeros "5 - ${digits}")
    string(REPEAT 0 ${zeros} padding)
    list(APPEND objects ${members}/${stem}_s${padding}${i}.o)
  endforeach()
  list(APPEND objects ${members}/${stem}_t.o ${members}/${stem}_end.o)
  add_custom_command(OUTPUT ${objects}
                     # Named relative to the folder: dlltool names members and symbols after it.
                     COMMAND ${CMAKE_COMMAND} -E chdir ${dir} ${CMAKE_DLLTOOL} --kill-at --input-def ${library}.def
                             --dllname ${library}.dll --output-delaylib lib${library}_delay.a
                     COMMAND ${CMAKE_COMMAND} -E rm -rf ${members}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${members}
                     COMMAND ${CMAKE_COMMAND} -E chdir ${members} ${CMAKE_AR} x ${delay}
                     COMMAND ${CMAKE_CXX_COMPILER} -c -x assembler ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_end.s
                             -o ${members}/${stem}_end.o
                     DEPENDS ${def} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_end.s
                     COMMENT "Delay-import objects for ${library}.dll"
                     VERBATIM)
  add_custom_target(${target}_${library}_delay DEPENDS ${objects})
  add_dependencies(${target} ${target}_${library}_delay)
  target_link_libraries(${target} PRIVATE ${objects})
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pe_imports.py delay-directory
                             $<TARGET_FILE:${target}>
                     VERBATIM)
endfunction()
