# jv_delay_load(TARGET LIBRARY): TARGET's imports from LIBRARY (a system library such as comctl32)
# become delay-loaded. The system loads a statically imported library, and every library that one
# loads, before the entry point runs, while the program's own folder is still searched first; a
# delay-loaded one is loaded on its first call, by name, after the entry point has restricted the
# search to the system folder (loader/system_library.h). Side-by-side redirection by the manifest
# (comctl32 version 6) works as before.
#
# The delay imports cover every function of the toolchain's import library for LIBRARY and are
# linked as an object, ahead of the libraries, so none of TARGET's references reaches the ordinary
# import library.
function(jv_delay_load target library)
  set(dir ${CMAKE_BINARY_DIR}/delay-load)
  set(def ${dir}/${library}.def)
  set(delay ${dir}/lib${library}_delay.a)
  set(members ${dir}/${library}_members)
  set(object ${dir}/${library}_delay.obj)
  find_file(jv_import_${library} lib${library}.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} ${jv_import_${library}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  # "__imp_" plus the C name: on i686 that keeps its leading underscore and its "@bytes".
  string(REGEX MATCHALL " I __imp_[^\n]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^ I __imp_" "")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(TRANSFORM imports REPLACE "^_" "")
  endif()
  list(REMOVE_DUPLICATES imports)
  list(SORT imports)
  list(JOIN imports "\n" exports)
  file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${library}.dll\nEXPORTS\n${exports}\n" @ONLY)
  # The library's members become one object: the i686 linker mishandles delay-import members taken
  # from an archive (their thunks resolve to address 0), not the same members given as objects.
  add_custom_command(OUTPUT ${object}
                     # Named relative to the folder: dlltool names members and symbols after it.
                     COMMAND ${CMAKE_COMMAND} -E chdir ${dir} ${CMAKE_DLLTOOL} --kill-at --input-def ${library}.def
                             --dllname ${library}.dll --output-delaylib lib${library}_delay.a
                     COMMAND ${CMAKE_COMMAND} -E rm -rf ${members}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${members}
                     COMMAND ${CMAKE_COMMAND} -E chdir ${members} ${CMAKE_AR} x ${delay}
                     COMMAND ${CMAKE_COMMAND} -DLINKER=${CMAKE_LINKER} -DMEMBERS=${members} -DOUTPUT=${object}
                             -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DelayObject.cmake
                     DEPENDS ${def} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DelayObject.cmake
                     COMMENT "Delay-import object for ${library}.dll"
                     VERBATIM)
  add_custom_target(${target}_${library}_delay DEPENDS ${object})
  add_dependencies(${target} ${target}_${library}_delay)
  target_link_libraries(${target} PRIVATE ${object})
endfunction()
