# quillet_module(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [TEST_DEPS <targets>...])
#
# Builds the module in the current folder as the static library quillet_<name> from every .cpp that is not a
# test, and its tests (every *_test.cpp) as one executable <name>_test registered with CTest. DEPS are linked
# publicly, PRIVATE_DEPS only into the library, TEST_DEPS only into the test executable. The library's sources may
# include only the headers of the module and of the modules in DEPS and PRIVATE_DEPS, its tests also those of
# TEST_DEPS, and every module named there must be included: the test module_dependencies checks it.
function(quillet_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUILLET_MODULES "${name}")
  set_property(GLOBAL PROPERTY QUILLET_MODULE_DIR_${name} "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${sources})
  list(FILTER lib_sources EXCLUDE REGEX "_test\\.cpp$")
  set(test_sources ${sources})
  list(FILTER test_sources INCLUDE REGEX "_test\\.cpp$")

  add_library(quillet_${name} STATIC ${lib_sources})
  target_include_directories(quillet_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quillet_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  quillet_warnings(quillet_${name})

  if(QUILLET_BUILD_TESTS AND test_sources)
    add_executable(${name}_test ${test_sources})
    target_link_libraries(${name}_test PRIVATE quillet_${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    quillet_warnings(${name}_test)
    add_test(NAME ${name} COMMAND ${name}_test)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QUILLET_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# quillet_check_program(<target>)
#
# Puts a program (an executable that is not a module's tests) under the same check as the modules: its sources
# may include only the headers of the modules it links, and must include each of them.
function(quillet_check_program target)
  set_property(GLOBAL APPEND PROPERTY QUILLET_PROGRAMS "${target}")
endfunction()

# At the end of the configuration: writes module_dependencies.txt in the build folder (per module its folder, the
# targets its library links and those its tests link besides; per program its folder, the targets it links and
# its sources) and registers the test module_dependencies, which compares them with the include lines.
function(quillet_write_module_dependencies)
  set(lines "")
  get_property(modules GLOBAL PROPERTY QUILLET_MODULES)
  foreach(name ${modules})
    get_property(dir GLOBAL PROPERTY QUILLET_MODULE_DIR_${name})
    get_target_property(deps quillet_${name} LINK_LIBRARIES)
    set(test_deps "")
    if(TARGET ${name}_test)
      get_target_property(test_deps ${name}_test LINK_LIBRARIES)
      list(REMOVE_ITEM test_deps quillet_${name})
    endif()
    if(NOT deps)
      set(deps "")
    endif()
    string(APPEND lines "module\t${name}\t${dir}\t${deps}\t${test_deps}\n")
  endforeach()
  get_property(programs GLOBAL PROPERTY QUILLET_PROGRAMS)
  foreach(target ${programs})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(deps ${target} LINK_LIBRARIES)
    get_target_property(sources ${target} SOURCES)
    string(APPEND lines "program\t${target}\t${dir}\t${deps}\t${sources}\n")
  endforeach()
  set(list_file ${PROJECT_BINARY_DIR}/module_dependencies.txt)
  file(WRITE ${list_file} "${lines}")

  if(QUILLET_BUILD_TESTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(script ${PROJECT_SOURCE_DIR}/scripts/check_module_dependencies)
    add_test(NAME module_dependencies COMMAND ${Python3_EXECUTABLE} ${script}.py ${list_file} ${PROJECT_SOURCE_DIR})
    add_test(NAME module_dependencies_check COMMAND ${Python3_EXECUTABLE} ${script}_test.py)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quillet_write_module_dependencies)
