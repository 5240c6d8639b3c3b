// nlohmann::json (basic_json<>) is instantiated once, in json_instance.cpp, and every other file of the project
// only declares the instantiation. Without this each file that touches a JSON value compiles its own copy of
// every member function it uses and the linker throws all but one away. The build includes this header in every
// file through the precompiled header; nothing needs to include it by hand.
#pragma once

#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;
