# PCRE2 10.42, 16-bit code units, as a static library for this build's compiler: the engine behind
# the program's own implementation of the scripting component's regular expressions. The sources
# are Debian's pcre2 source package, which scripts/setup.sh unpacks into build/third_party; PCRE2's
# own CMake files build it here. Gives the target jv_pcre2.
set(JV_PCRE2_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/third_party/pcre2-10.42
    CACHE PATH "PCRE2 10.42 sources (scripts/setup.sh unpacks Debian's source package there)")
option(JV_PCRE2_JIT "PCRE2's just-in-time compiler" ON)
# Built for size: the compiled patterns (JIT) do the matching, so the library's own code speed
# matters little, and it is a good share of the program.
set(JV_PCRE2_BUILD_TYPE MinSizeRel CACHE STRING "PCRE2's own build type")
if(NOT EXISTS ${JV_PCRE2_SOURCE_DIR}/CMakeLists.txt OR NOT EXISTS ${JV_PCRE2_SOURCE_DIR}/src/pcre2.h.in)
  message(FATAL_ERROR "PCRE2 sources missing in ${JV_PCRE2_SOURCE_DIR}: run scripts/setup.sh (as root) first")
endif()

include(ExternalProject)
set(_pcre2_dir ${CMAKE_BINARY_DIR}/pcre2)
set(_pcre2_lib ${_pcre2_dir}/libpcre2-16.a)
set(_pcre2_args
    -DCMAKE_BUILD_TYPE=${JV_PCRE2_BUILD_TYPE}
    -DBUILD_SHARED_LIBS=OFF
    -DBUILD_STATIC_LIBS=ON
    -DPCRE2_BUILD_PCRE2_8=OFF
    -DPCRE2_BUILD_PCRE2_16=ON
    -DPCRE2_BUILD_PCRE2_32=OFF
    -DPCRE2_SUPPORT_UNICODE=ON
    -DPCRE2_SUPPORT_JIT=${JV_PCRE2_JIT}
    -DPCRE2_BUILD_TESTS=OFF
    -DPCRE2_BUILD_PCRE2GREP=OFF
    -DPCRE2_SHOW_REPORT=OFF)
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND _pcre2_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
else()
  list(APPEND _pcre2_args -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
endif()
if(JV_SANITIZE)
  # The fuzzers reach into the library; its bugs and our misuse of it both show, and its code
  # carries the coverage instrumentation that steers them.
  list(JOIN JV_SAN_FLAGS " " _pcre2_flags)
  string(APPEND _pcre2_flags " ${JV_FUZZ_COVERAGE_FLAG}")
  list(APPEND _pcre2_args "-DCMAKE_C_FLAGS=${_pcre2_flags}")
endif()

ExternalProject_Add(pcre2_build
  SOURCE_DIR ${JV_PCRE2_SOURCE_DIR}
  BINARY_DIR ${_pcre2_dir}
  CMAKE_ARGS ${_pcre2_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target pcre2-16-static
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${_pcre2_lib}
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON)

add_library(jv_pcre2 INTERFACE)
add_dependencies(jv_pcre2 pcre2_build)
target_include_directories(jv_pcre2 SYSTEM INTERFACE ${_pcre2_dir})
target_compile_definitions(jv_pcre2 INTERFACE PCRE2_STATIC PCRE2_CODE_UNIT_WIDTH=16)
target_link_libraries(jv_pcre2 INTERFACE ${_pcre2_lib})
