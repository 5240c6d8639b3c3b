# quillet_module(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [TEST_DEPS <targets>...])
#
# Builds the module in the current folder as the static library quillet_<name> from every .cpp that is not a
# test, and its tests (every *_test.cpp) as one executable <name>_test registered with CTest. DEPS are linked
# publicly, PRIVATE_DEPS only into the library, TEST_DEPS only into the test executable. The library's sources may
# include only the headers of the module and of the modules in DEPS and PRIVATE_DEPS, its tests also those of
# TEST_DEPS, and every module named there must be included: the test module_dependencies checks it.
function(quillet_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  list(JOIN ARG_DEPS "," deps)
  list(JOIN ARG_PRIVATE_DEPS "," private_deps)
  list(JOIN ARG_TEST_DEPS "," test_deps)
  set_property(GLOBAL APPEND PROPERTY QUILLET_DEPENDENCY_LINES
               "module\t${name}\t${CMAKE_CURRENT_SOURCE_DIR}\t${deps},${private_deps}\t${test_deps}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${sources})
  list(FILTER lib_sources EXCLUDE REGEX "_test\\.cpp$")
  set(test_sources ${sources})
  list(FILTER test_sources INCLUDE REGEX "_test\\.cpp$")

  add_library(quillet_${name} STATIC ${lib_sources})
  target_include_directories(quillet_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quillet_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} quillet_pch_usage)
  target_precompile_headers(quillet_${name} REUSE_FROM quillet_pch_lib)
  quillet_warnings(quillet_${name})

  if(QUILLET_BUILD_TESTS AND test_sources)
    add_executable(${name}_test ${test_sources})
    target_link_libraries(${name}_test PRIVATE quillet_${name} ${ARG_TEST_DEPS} quillet_pch_usage GTest::gmock
                                               GTest::gtest_main)
    target_precompile_headers(${name}_test REUSE_FROM quillet_pch_test)
    quillet_warnings(${name}_test)
    add_test(NAME ${name} COMMAND ${name}_test)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QUILLET_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# quillet_check_program(<name> SOURCES <files>... LINKS <targets>...)
#
# Puts a program (an executable that is not a module's tests) under the same check as the modules: its sources
# (relative to the current folder) may include only the headers of the modules it links, and must include each.
function(quillet_check_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  list(JOIN ARG_LINKS "," links)
  list(JOIN ARG_SOURCES "," sources)
  set_property(GLOBAL APPEND PROPERTY QUILLET_DEPENDENCY_LINES
               "program\t${name}\t${CMAKE_CURRENT_SOURCE_DIR}\t${links}\t${sources}")
endfunction()

# At the end of the configuration: writes what quillet_module and quillet_check_program recorded to
# module_dependencies.txt in the build folder, one tab-separated line per module or program, and registers the
# test module_dependencies, which compares it with the include lines, and module_dependencies_check, the
# checker's own cases.
function(quillet_write_module_dependencies)
  get_property(lines GLOBAL PROPERTY QUILLET_DEPENDENCY_LINES)
  list(JOIN lines "\n" text)
  set(list_file ${PROJECT_BINARY_DIR}/module_dependencies.txt)
  file(WRITE ${list_file} "${text}\n")

  if(QUILLET_BUILD_TESTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(script ${PROJECT_SOURCE_DIR}/scripts/check_module_dependencies)
    add_test(NAME module_dependencies COMMAND ${Python3_EXECUTABLE} ${script}.py ${list_file} ${PROJECT_SOURCE_DIR})
    add_test(NAME module_dependencies_check COMMAND ${Python3_EXECUTABLE} ${script}_test.py)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quillet_write_module_dependencies)
