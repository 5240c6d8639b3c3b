# Precompiled headers shared by every module.
#
# Two headers are precompiled once per build folder: one for libraries (the standard library headers most files
# use, fmt, and nlohmann::json with the declarations of the program's one instantiation of its most used
# templates, src/template_instances) and one for tests (the same plus GoogleTest and
# GoogleMock). Each module library and test executable reuses one of them, so those headers are parsed once
# instead of in every file. They are included first in every file; our own headers are not in them, so a change
# to a project header never rebuilds the precompiled headers.
#
# ccache caches the precompiled headers themselves: a fresh clone gets the same bytes from the cache, and with
# them the same cache entries for every file that uses them (GCC does not write the same bytes twice when it
# compiles a header again).

set(quillet_pch_common
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <expected> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <set> <string> <string_view> <system_error> <unordered_map> <utility> <variant>
  <vector> <fmt/format.h> [["template_instances/template_instances.h"]])

# What compiling against the precompiled headers needs (fmt's and nlohmann::json's include folders and
# definitions) and linking what they declare (the template instantiations); every module and test executable
# links it, whether or not it uses those libraries itself.
add_library(quillet_pch_usage INTERFACE)
target_link_libraries(quillet_pch_usage INTERFACE nlohmann_json::nlohmann_json fmt::fmt quillet_template_instances)

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/empty.cpp CONTENT "// Source of the precompiled-header targets.\n")

function(quillet_pch_target target)
  add_library(${target} OBJECT ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE quillet_pch_usage ${ARGN})
  target_precompile_headers(${target} PRIVATE ${quillet_pch_common})
  quillet_warnings(${target})
endfunction()

quillet_pch_target(quillet_pch_lib)
if(QUILLET_BUILD_TESTS)
  quillet_pch_target(quillet_pch_test GTest::gmock GTest::gtest)
  quillet_test_options(quillet_pch_test)
  target_precompile_headers(quillet_pch_test PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
endif()
