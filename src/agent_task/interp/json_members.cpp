#include "agent_task/interp/json_members.h"

#include <algorithm>

#include "core/json/write.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

std::uint8_t json_schema_type_set(std::string_view type_name) {
  static constexpr std::pair<std::string_view, std::uint8_t> kTypes[] = {
      {"null", kJsonKindNull},     {"boolean", kJsonKindBoolean}, {"integer", kJsonKindNumber},
      {"number", kJsonKindNumber}, {"string", kJsonKindString},   {"array", kJsonKindArray},
      {"object", kJsonKindObject},
  };
  for (const auto& [name, set] : kTypes)
    if (name == type_name) return set;
  return kJsonKindAny;
}

std::string json_pointer_token(std::string_view key) {
  std::string token(key);
  core::replace_all(token, "~", "~0");
  core::replace_all(token, "/", "~1");
  return token;
}

JsonObjectChildren::JsonObjectChildren(const Json& object) : position_(object.cbegin()), end_(object.cend()) {}

std::optional<std::pair<std::string, const Json*>> JsonObjectChildren::next() {
  if (position_ == end_) return std::nullopt;
  std::pair<std::string, const Json*> child{json_pointer_token(position_.key()), &position_.value()};
  ++position_;
  return child;
}

std::size_t JsonObjectChildren::advance_by(std::size_t n) {
  const std::size_t skipped = std::min(n, remaining());
  std::advance(position_, static_cast<std::ptrdiff_t>(skipped));
  return n - skipped;
}

std::optional<std::pair<std::string, const Json*>> JsonObjectChildren::nth(std::size_t n) {
  advance_by(n);
  return next();
}

bool json_contains_member(const Json& value, std::string_view key, const Json& target, std::size_t depth) {
  if (depth > kMemberSearchMaxDepth) return false;
  if (value.is_object()) {
    const auto found = value.find(key);
    if (found != value.end() && core::json::json_equal(*found, target)) return true;
    for (const auto& [name, member] : value.items())
      if (json_contains_member(member, key, target, depth + 1)) return true;
    return false;
  }
  if (value.is_array()) {
    for (const Json& element : value)
      if (json_contains_member(element, key, target, depth + 1)) return true;
  }
  return false;
}

}  // namespace quillet::agent_task::interp
