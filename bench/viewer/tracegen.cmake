# The trace generator as a library: the load benchmark's generator and the
# viewer's fault tests link it, and the tests must build without the
# benchmarks, so whichever comes first defines it.
include_guard(GLOBAL)
add_library(tessary_tracegen STATIC ${CMAKE_CURRENT_LIST_DIR}/tracegen.cpp ${CMAKE_CURRENT_LIST_DIR}/tracegen.h)
target_include_directories(tessary_tracegen PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tessary_tracegen PRIVATE fennic_warnings)
