#include "core/json/members.h"

#include <nlohmann/json.hpp>

namespace quillet::core::json {

const nlohmann::json* find_member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

const std::string* find_string_member(const nlohmann::json& value, std::string_view key) {
  const nlohmann::json* found = find_member(value, key);
  return found != nullptr && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

}  // namespace quillet::core::json
