# quillet_module(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [TEST_DEPS <targets>...])
#
# Builds the module in the current folder as the static library quillet_<name> from every .cpp that is not a
# test, and its tests (every *_test.cpp) as one executable <name>_test registered with CTest. DEPS are linked
# publicly, PRIVATE_DEPS only into the library, TEST_DEPS only into the test executable.
function(quillet_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${sources})
  list(FILTER lib_sources EXCLUDE REGEX "_test\\.cpp$")
  set(test_sources ${sources})
  list(FILTER test_sources INCLUDE REGEX "_test\\.cpp$")

  add_library(quillet_${name} STATIC ${lib_sources})
  target_include_directories(quillet_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quillet_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_precompile_headers(quillet_${name} REUSE_FROM quillet_pch_lib)
  quillet_warnings(quillet_${name})

  if(QUILLET_BUILD_TESTS AND test_sources)
    add_executable(${name}_test ${test_sources})
    target_link_libraries(${name}_test PRIVATE quillet_${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_precompile_headers(${name}_test REUSE_FROM quillet_pch_test)
    quillet_warnings(${name}_test)
    add_test(NAME ${name} COMMAND ${name}_test)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QUILLET_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
