# Makes the release packages from a built release tree (the packages target runs it):
#   OUT/Jorvane-PACKAGE_VERSION-win32.zip       the program and the read-me in a folder of that name
#   OUT/Jorvane-PACKAGE_VERSION-setup.exe       the installer (installer.nsi.in)
#   OUT/Jorvane-PACKAGE_VERSION-web-player.zip  the web player for the publisher's site (make_web_player.py)
# Every time stamp in the packages is SOURCE_DATE_EPOCH's and every list of files in them is sorted,
# so the packages depend on the sources and the tools alone. With JV_SIGN_CERT set (see sign.sh),
# the programs, the uninstaller and the installer are signed, at that time too. scripts/release.sh
# writes SHA256SUMS over all that lands in its dist/.
foreach(var BUILD OUT VERSION VERSION_QUAD PACKAGE_VERSION PUBLISHER COPYRIGHT ICON WEB_SITE FORUM_SITE
            MAKENSIS PYTHON SIGN WEB_PLAYER MOVIE_HOSTS WEB_PAGE RUFFLE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_packages.cmake: -D${var}= is missing")
  endif()
endforeach()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must give the packages' time stamp (scripts/release.sh sets it)")
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})
set(name Jorvane-${PACKAGE_VERSION}-win32)
set(zip ${name}.zip)
set(setup Jorvane-${PACKAGE_VERSION}-setup.exe)
set(work ${BUILD}/packaging/work)
set(stage ${work}/${name})

file(REMOVE_RECURSE ${OUT} ${work})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
set(paths ${files})
list(TRANSFORM paths PREPEND ${stage}/)
set(SIGNING "")
if(NOT "$ENV{JV_SIGN_CERT}" STREQUAL "")
  set(ENV{JV_SIGN_URL} "${WEB_SITE}")
  foreach(path IN LISTS paths)
    if(path MATCHES "\\.(exe|dll)$")
      execute_process(COMMAND ${SIGN} ${path} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
  # makensis signs the uninstaller before it stores it, and the installer once it is written.
  string(APPEND SIGNING "!uninstfinalize '\"${SIGN}\" \"%1\"' = 0\n!finalize '\"${SIGN}\" \"%1\"' = 0\n")
endif()
# The installer gives each file it writes the time the file had here.
execute_process(COMMAND touch -d @${epoch} ${paths} COMMAND_ERROR_IS_FATAL ANY)

# The portable zip.
set(entries ${files})
list(TRANSFORM entries PREPEND ${name}/)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_zip.py ${OUT}/${zip} ${work} ${epoch} ${entries}
                COMMAND_ERROR_IS_FATAL ANY)

# The installer: its file lists are written out here, in sorted order.
set(INSTALL_FILES "")
set(DELETE_FILES "")
set(PACKAGE_FILE_CALLS "")
set(dirs "")
set(outdir "-")
foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  string(REPLACE "/" "\\" winfile "${f}")
  if(NOT dir STREQUAL outdir)
    string(REPLACE "/" "\\" windir "${dir}")
    if(dir STREQUAL "")
      string(APPEND INSTALL_FILES "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND INSTALL_FILES "  SetOutPath \"$INSTDIR\\${windir}\"\n")
      # The folder and every folder above it, each to be removed on uninstall.
      set(d "${dir}")
      while(NOT d STREQUAL "")
        string(REPLACE "/" "\\" windir "${d}")
        list(APPEND dirs "${windir}")
        get_filename_component(d "${d}" DIRECTORY)
      endwhile()
    endif()
    set(outdir "${dir}")
  endif()
  string(APPEND INSTALL_FILES "  File \"${stage}/${f}\"\n")
  string(APPEND DELETE_FILES "  Delete \"$INSTDIR\\${winfile}\"\n")
  string(APPEND PACKAGE_FILE_CALLS "  StrCpy $0 \"$R1\\${winfile}\"\n  Call \${FUNCTION}\n  StrCmp $0 \"\" +2\n  Return\n")
endforeach()
# Sub-folders, deepest first; each goes only when nothing else is left in it.
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(d IN LISTS dirs)
  string(APPEND DELETE_FILES "  RMDir \"$INSTDIR\\${d}\"\n")
endforeach()
# The same for the installer, in folder $R1 (an installed copy's, or its own before it writes); and
# the names at the top of the folder, by which the installer tells a folder holding only a Jorvane.
string(REPLACE "\"$INSTDIR\\" "\"$R1\\" DELETE_PACKAGE_FILES "${DELETE_FILES}")
set(PACKAGE_NAMES "")
set(top_names ${files})
list(TRANSFORM top_names REPLACE "/.*" "")
list(REMOVE_DUPLICATES top_names)
foreach(n IN LISTS top_names)
  string(APPEND PACKAGE_NAMES "  StrCmp $0 \"${n}\" known\n")
endforeach()
set(RUNNING_CHECK ${CMAKE_CURRENT_LIST_DIR}/running.nsh)
include(${CMAKE_CURRENT_LIST_DIR}/running_names.cmake)
set(RUNNING_NAMES ${work}/running_names.nsh)
jv_write_running_names(${CMAKE_CURRENT_LIST_DIR}/../app/single_instance.h ${RUNNING_NAMES})
set(SETUP ${OUT}/${setup})
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.nsi.in ${work}/installer.nsi @ONLY)
execute_process(COMMAND ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 ${work}/installer.nsi COMMAND_ERROR_IS_FATAL ANY)

# The web player.
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_web_player.py
                        ${OUT}/Jorvane-${PACKAGE_VERSION}-web-player.zip ${WEB_PAGE} ${RUFFLE}
                        ${CMAKE_CURRENT_LIST_DIR}/web-player-README.txt.in ${VERSION} ${WEB_PLAYER}
                        ${MOVIE_HOSTS} ${epoch}
                COMMAND_ERROR_IS_FATAL ANY)
