# Sanitizer and fuzzing builds. Both are off by default, so the normal build
# is unchanged; scripts/check-sanitizers.sh and scripts/fuzz.sh switch them on
# in build directories of their own.
#
# FENNIC_SANITIZE: a comma-separated -fsanitize= list, e.g. "address,undefined"
#   or "thread". Applied to every target of the directory tree, with frame
#   pointers kept for readable stacks; every report is fatal, so a test that
#   triggers one fails instead of printing and passing.
# FENNIC_FUZZ: build tests/fuzz as libFuzzer programs (clang only); every
#   other target gets the fuzzer's coverage instrumentation.
#
# Included from the root CMakeLists.txt right after project(), or given to
# cmake as CMAKE_PROJECT_INCLUDE; the guard makes a second inclusion harmless.
include_guard(GLOBAL)

set(FENNIC_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize= list), empty for none")
option(FENNIC_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)

if(FENNIC_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "FENNIC_FUZZ needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++")
endif()

if(FENNIC_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "FENNIC_SANITIZE is for gcc and clang")
  endif()
  add_compile_options(-fsanitize=${FENNIC_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${FENNIC_SANITIZE})
endif()

if(FENNIC_FUZZ)
  # Coverage feedback for the code under test; the fuzz programs themselves
  # add -fsanitize=fuzzer at their link (tests/fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
