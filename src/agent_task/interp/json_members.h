// Small services over JSON values: the direct children of an object named by their JSON Pointer reference tokens
// (RFC 6901), the set of value kinds a JSON Schema "type" name allows, and a bounded search for a member with a
// given key and value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillet::agent_task::interp {

using Json = nlohmann::json;

// A set of JSON value kinds, one bit each.
enum JsonKindBits : std::uint8_t {
  kJsonKindNull = 1,
  kJsonKindBoolean = 2,
  kJsonKindNumber = 4,
  kJsonKindString = 8,
  kJsonKindArray = 16,
  kJsonKindObject = 32,
  kJsonKindAny = 63,
};

// The kinds a JSON Schema "type" name allows, by exact name: "integer" and "number" both give the number bit;
// any name outside the seven JSON Schema types gives every kind.
std::uint8_t json_schema_type_set(std::string_view type_name);

// The reference token of an object key: every "~" becomes "~0", then every "/" becomes "~1".
std::string json_pointer_token(std::string_view key);

// The members of one object in its key order, each as (reference token, the object's own value). The object
// must outlive the walk.
class JsonObjectChildren {
 public:
  explicit JsonObjectChildren(const Json& object);

  // The next member, or none when all are taken.
  std::optional<std::pair<std::string, const Json*>> next();
  // How many members are left; the count is exact.
  std::size_t remaining() const { return static_cast<std::size_t>(std::distance(position_, end_)); }
  // Takes and discards up to `n` members: 0 when `n` were skipped, else `n` minus the number skipped.
  std::size_t advance_by(std::size_t n);
  // advance_by(n), then next().
  std::optional<std::pair<std::string, const Json*>> nth(std::size_t n);

 private:
  Json::const_iterator position_;
  Json::const_iterator end_;
};

// The deepest nesting that json_contains_member examines, the root being at depth 0.
inline constexpr std::size_t kMemberSearchMaxDepth = 16;

// Whether `value` holds, in an object at a depth of at most 16 (the root at `depth`; callers pass 0), a member
// named `key` whose value equals `target`. Objects are searched member by member in key order, arrays element by
// element; equality is core::json::json_equal (an integer never equals a float). Reads only.
bool json_contains_member(const Json& value, std::string_view key, const Json& target, std::size_t depth = 0);

}  // namespace quillet::agent_task::interp
