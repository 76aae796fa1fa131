# One helper per kind of test; each sets the ctest LABELS so that areas can be
# run on their own (ctest -L kernel).

# fennic_add_gtest(<name> SOURCES <files...> LIBS <targets...> LABELS <label>)
# A GoogleTest executable; every case is registered with ctest under the one
# label of its area (discovered tests cannot carry a list of labels).
function(fennic_add_gtest name)
  cmake_parse_arguments(ARG "" "LABELS" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main fennic_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABELS} TIMEOUT 120 DISCOVERY_TIMEOUT 30)
endfunction()

# fennic_add_process_test(<name> COMMAND <cmd...> LABELS <labels...> [TIMEOUT <s>])
# A test that runs a whole program (a scenario node, a script) and judges its exit code.
function(fennic_add_process_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# fennic_add_qtest(<name> SOURCES <files...> LIBS <targets...> LABELS <labels...>)
# A QTest executable, run headless on the offscreen platform plugin; the test's
# settings store and files live in a temporary directory chosen by the test.
function(fennic_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test fennic_warnings)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
