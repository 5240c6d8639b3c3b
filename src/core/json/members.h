// Looking up a member of a JSON value without exceptions: none when the value is not an object, lacks the key or,
// for the typed forms, holds another type there.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quillet::core::json {

const nlohmann::json* find_member(const nlohmann::json& value, std::string_view key);
const std::string* find_string_member(const nlohmann::json& value, std::string_view key);

}  // namespace quillet::core::json
