# Compiles through ccache when the machine has it: a fresh clone, and the
# sanitizer, fuzzing and cross build directories beside the main one, then
# mostly reuse objects compiled before. Paths are hashed relative to the
# source tree, so that clones in different places share the cache.
option(FENNIC_COMPILER_CACHE "Compile through ccache when it is installed" ON)

if(FENNIC_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(FENNIC_CCACHE_EXECUTABLE ccache)
  if(FENNIC_CCACHE_EXECUTABLE)
    set(fennic_compiler_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        ${FENNIC_CCACHE_EXECUTABLE})
    set(CMAKE_C_COMPILER_LAUNCHER ${fennic_compiler_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${fennic_compiler_launcher})
  endif()
endif()
