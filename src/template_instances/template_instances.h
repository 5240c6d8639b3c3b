// The templates that nearly every file of the program uses (nlohmann::json, std::string and a few containers of
// them) are instantiated once, in template_instances.cpp, and every other file only declares the instantiation.
// Without this each file compiles its own copy of every member function it uses and the linker throws all but one
// away. The build includes this header in every file of the modules through the precompiled header and links
// the instantiations into every program; nothing needs to include it by hand.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;
extern template class std::basic_string<char>;
extern template class std::vector<std::string>;
extern template class std::vector<nlohmann::json>;
extern template class std::map<std::string, nlohmann::json, std::less<>>;
