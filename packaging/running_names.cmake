# The name of the mutex a running Jorvane holds, as the program defines it (app/single_instance.h,
# kRunningMutexName), written as an NSIS define for the installer's running check (running.nsh):
# renaming it in the program renames it in the installer, and a definition this cannot read stops
# the build. Included by make_packages.cmake and by the running check's test build.
#   jv_write_running_names(HEADER OUTPUT)   OUTPUT: "!define RUNNING_MUTEX "<name>""
function(jv_write_running_names header output)
  file(STRINGS "${header}" lines REGEX "kRunningMutexName")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "kRunningMutexName\\[\\] = L\"([^\"]+)\";")
      list(APPEND found "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${header}: expected one line 'kRunningMutexName[] = L\"...\";', found ${count}")
  endif()
  # A C++ literal: each backslash doubled. Only the characters a kernel object name here holds.
  string(REPLACE "\\\\" "\\" name "${found}")
  if(NOT name MATCHES "^(Local|Global)\\\\[A-Za-z0-9_.-]+$")
    message(FATAL_ERROR "${header}: the running mark's name '${name}' is not Local\\ or Global\\ and a plain name")
  endif()
  file(WRITE "${output}.new" "; Made by packaging/running_names.cmake from app/single_instance.h.\n!define RUNNING_MUTEX \"${name}\"\n")
  file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.new")
endfunction()
