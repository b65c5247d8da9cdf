# Build conventions shared by every component.
#   JV_WINDOWS   mingw builds (win64, win32): everything, tests under Wine
#   JV_NATIVE    Linux g++: portable core, tests, benchmarks, tools
#   JV_SANITIZE  Linux clang: portable core and its tests under ASan/UBSan, fuzzers

if(WIN32)
  set(JV_WINDOWS TRUE)
else()
  set(JV_WINDOWS FALSE)
endif()
if(NOT JV_WINDOWS AND NOT JV_SANITIZE)
  set(JV_NATIVE TRUE)
else()
  set(JV_NATIVE FALSE)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_library(jv_options INTERFACE)
# Warnings are errors in every build. Only the project's own targets carry these options, so
# third-party code built in the tree (GoogleTest) keeps its own warning settings.
target_compile_options(jv_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Sources are UTF-8; narrow literals become code page 936 bytes. GB18030 encodes every code
  # page 936 character with the same bytes and, unlike CP936, also the few characters that
  # libstdc++'s own headers put in literals (the micro sign in <chrono>).
  target_compile_options(jv_options INTERFACE -finput-charset=UTF-8 -fexec-charset=GB18030)
else()
  # The mirrored sources already hold code page 936 bytes; clang copies them through.
  target_compile_options(jv_options INTERFACE -Wno-invalid-source-encoding)
endif()
if(JV_SANITIZE)
  set(JV_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(jv_options INTERFACE ${JV_SAN_FLAGS})
  target_link_options(jv_options INTERFACE ${JV_SAN_FLAGS})
  # Every library carries libFuzzer's coverage instrumentation, so a fuzzer steers by the code it
  # reaches in the libraries it links, not only by its own source; the tests link it harmlessly.
  set(JV_FUZZ_COVERAGE_FLAG -fsanitize=fuzzer-no-link)
  target_compile_options(jv_options INTERFACE ${JV_FUZZ_COVERAGE_FLAG})
endif()
if(JV_WINDOWS)
  target_compile_definitions(jv_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_link_options(jv_options INTERFACE -static)
  # The same sources give the same bytes wherever they are checked out and whenever they are built:
  # no link time in the PE headers, no checkout or build folder in the objects. Set on the
  # directory, so flash.dll, which links without jv_options, is built the same way.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# GoogleTest: Debian's build natively, built from Debian's sources for mingw (not for a release
# build, which has no tests).
if(JV_WINDOWS AND NOT JV_RELEASE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
elseif(NOT JV_WINDOWS)
  find_package(GTest REQUIRED)
endif()
if(JV_NATIVE)
  find_package(benchmark REQUIRED)
endif()

# Copies the tree, re-encoding C/C++ sources from UTF-8 to code page 936, and re-runs the copy
# whenever a source changes.
function(jv_mirror_tree_as_gbk out_var)
  set(dst ${CMAKE_BINARY_DIR}/gbk-src)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/text/* ${PROJECT_SOURCE_DIR}/catalog/* ${PROJECT_SOURCE_DIR}/pattern/*
       ${PROJECT_SOURCE_DIR}/loader/* ${PROJECT_SOURCE_DIR}/ui/* ${PROJECT_SOURCE_DIR}/win/*
       ${PROJECT_SOURCE_DIR}/tests/* ${PROJECT_SOURCE_DIR}/fuzz/* ${PROJECT_SOURCE_DIR}/tools/*)
  foreach(f IN LISTS files)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${f})
  endforeach()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/gbk_mirror.py
                          ${PROJECT_SOURCE_DIR} ${dst} ${files}
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${out_var} ${dst} PARENT_SCOPE)
endfunction()

# jv_test(NAME SOURCES... [LIBS...] [TIMEOUT seconds] [LABELS...] [SCREEN])
# One test executable is one ctest test; under Wine the emulator wrapper runs it. SCREEN: the test
# shows windows on the shared display (and may read it back or move the mouse), so it runs while
# no other such test does.
function(jv_test name)
  cmake_parse_arguments(T "SCREEN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE jv_options ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_SCREEN)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK screen)
  endif()
endfunction()

# jv_beside_flash(TEST): copies flash.dll and the fake Flash control next to a test, which loads them
# by path.
function(jv_beside_flash test)
  add_dependencies(${test} flash fake_flash_control)
  add_custom_command(TARGET ${test} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:flash> $<TARGET_FILE:fake_flash_control>
            $<TARGET_FILE_DIR:${test}>)
  # Such tests register and unregister the fake control under the one Flash CLSID in this build
  # tree's Wine prefix; they must not overlap.
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK flash_control_registration)
endfunction()

# jv_fuzzer(NAME SOURCES... LIBS... CORPUS dir): a libFuzzer target (sanitize build only); the
# test runs it for JV_FUZZ_SECONDS from a copy of the seed corpus.
function(jv_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT JV_SANITIZE)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE jv_options ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                   ${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.sh $<TARGET_FILE:${name}> ${F_CORPUS} ${work} ${JV_FUZZ_SECONDS})
  math(EXPR limit "${JV_FUZZ_SECONDS} + 120")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${limit} LABELS fuzz)
endfunction()

# jv_benchmark(NAME SOURCES... LIBS...): Google Benchmark, native build only; a short smoke run
# is a test so the benchmark keeps building and running.
function(jv_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT JV_NATIVE)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE jv_options ${B_LIBS} benchmark::benchmark)
  add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001)
  set_tests_properties(${name}.smoke PROPERTIES LABELS bench TIMEOUT 300)
endfunction()

# Under Wine, ctest runs every test executable through the project's wrapper, with this build
# tree's own prefix.
if(JV_WINDOWS)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(JV_WINE_KIND win64)
  else()
    set(JV_WINE_KIND win32)
  endif()
  set(JV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine_exec.sh ${JV_WINE_KIND} ${JV_WINE_PREFIX})
  # A second prefix in which "VBScript.RegExp" is not registered (cmake/wine_prefix_no_regexp.sh);
  # the fixture no_regexp_prefix (tests/CMakeLists.txt) makes it and runs its wineserver.
  set(JV_WINE_PREFIX_NO_REGEXP ${CMAKE_BINARY_DIR}/wineprefix-no-regexp)
endif()

# jv_check_imports(TARGET [KNOWN DLL...]): after each link, every import and delay import of the
# shipped image TARGET, by name or ordinal, must be exported by the DLL it names, as Wine's builtin
# DLLs of the same architecture have them (cmake/imports_allowed.txt: what Windows has and Wine
# lacks); with KNOWN, ordinary imports come from those libraries only. A miss fails the build.
if(JV_WINDOWS)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(jv_wine_dlls /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
  else()
    set(jv_wine_dlls /usr/lib/i386-linux-gnu/wine/i386-windows)
  endif()
  set(JV_WINE_DLLS ${jv_wine_dlls} CACHE PATH "Wine's builtin DLLs of this build's architecture, to check imports against")
  if(NOT EXISTS ${JV_WINE_DLLS}/kernel32.dll)
    message(FATAL_ERROR "no Wine builtin DLLs in ${JV_WINE_DLLS} (scripts/setup.sh installs them)")
  endif()
endif()
function(jv_check_imports target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" KNOWN)
  set(known)
  if(arg_KNOWN)
    list(JOIN arg_KNOWN , joined)
    set(known --known ${joined})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pe_imports.py check --dlls ${JV_WINE_DLLS}
                             --allow ${PROJECT_SOURCE_DIR}/cmake/imports_allowed.txt ${known} $<TARGET_FILE:${target}>
                     VERBATIM)
endfunction()

# jv_test_without_regexp(NAME TEST [ARGS...]): runs the executable of the jv_test TEST once more,
# with ARGS, in the prefix without "VBScript.RegExp"; the test's own properties carry over.
function(jv_test_without_regexp name test)
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine_exec.sh ${JV_WINE_KIND} ${JV_WINE_PREFIX_NO_REGEXP}
                                $<TARGET_FILE:${test}> ${ARGN})
  foreach(property IN ITEMS TIMEOUT LABELS RESOURCE_LOCK)
    get_test_property(${test} ${property} value)
    if(value)
      set_tests_properties(${name} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED no_regexp_prefix ENVIRONMENT JV_REGEX_COMPONENT=absent)
endfunction()

# jv_precompile_headers(): in the Windows test builds, <windows.h> and the standard library's
# headers are parsed once per build instead of once per source file: most of a file's compile time
# went there. Every C++ target of the project's own that compiles with the tree's common flags (not
# flash.dll, which has its own, nor GoogleTest) takes the one precompiled header; those linking
# GoogleTest take a second one that has <gtest/gtest.h> too. The portable folders keep compiling on
# their own includes, so a portable file cannot lean on <windows.h>. The release build compiles
# without, as a publisher's does.
# GCC 12 loses the system-header status of the standard library's headers restored from a
# precompiled header, and then reports its known false positives inside std::string (array bounds,
# overflow, over-read, restrict) as the project's own: those warnings are off where the header is
# precompiled. The release build and the native build keep them, over the same code.
function(jv_precompile_headers)
  set(quiet -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  set(headers <windows.h> <commctrl.h> <oleacc.h> <algorithm> <functional> <memory> <optional> <string>
              <string_view> <utility> <vector>)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pch/empty.cpp CONTENT "")
  add_library(jv_pch OBJECT ${PROJECT_BINARY_DIR}/pch/empty.cpp)
  target_link_libraries(jv_pch PRIVATE jv_options)
  target_precompile_headers(jv_pch PRIVATE ${headers})
  target_compile_options(jv_pch PRIVATE ${quiet})
  add_library(jv_pch_test OBJECT ${PROJECT_BINARY_DIR}/pch/empty.cpp)
  target_link_libraries(jv_pch_test PRIVATE jv_options GTest::gtest)
  target_precompile_headers(jv_pch_test PRIVATE ${headers} <gtest/gtest.h>)
  target_compile_options(jv_pch_test PRIVATE ${quiet})

  get_property(common DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  set(portable text catalog loader)
  set(compiled EXECUTABLE STATIC_LIBRARY SHARED_LIBRARY MODULE_LIBRARY OBJECT_LIBRARY)
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    cmake_path(IS_PREFIX JV_SOURCE_ROOT ${dir} ours)
    file(RELATIVE_PATH relative ${JV_SOURCE_ROOT} ${dir})
    string(REGEX REPLACE "/.*" "" top "${relative}")
    if(NOT ours OR top IN_LIST portable)
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(options ${target} COMPILE_OPTIONS)
      if(NOT type IN_LIST compiled OR NOT "${options}" STREQUAL "${common}")
        continue()
      endif()
      get_target_property(libraries ${target} LINK_LIBRARIES)
      target_compile_options(${target} PRIVATE ${quiet})
      if("GTest::gtest_main" IN_LIST libraries OR "GTest::gtest" IN_LIST libraries)
        target_precompile_headers(${target} REUSE_FROM jv_pch_test)
      else()
        target_precompile_headers(${target} REUSE_FROM jv_pch)
      endif()
    endforeach()
  endwhile()
endfunction()
