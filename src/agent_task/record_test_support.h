// Test support for the JSON values of agent records: reading expected values and listing an object's members.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/parse.h"

namespace quillet::agent_task::test_support {

inline nlohmann::json parse_json(const char* text) { return core::json::parse(text).value(); }

// The member names of an object value, in its (ascending byte) order.
inline std::vector<std::string> member_names(const nlohmann::json& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.items()) names.push_back(name);
  return names;
}

}  // namespace quillet::agent_task::test_support
