// The three-way update of one text value that update requests carry for fields which can be kept, cleared or
// set.
#pragma once

#include <string>
#include <variant>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct KeepFieldUpdate {
  bool operator==(const KeepFieldUpdate&) const = default;
};
struct ClearFieldUpdate {
  bool operator==(const ClearFieldUpdate&) const = default;
};
struct SetFieldUpdate {
  std::string value;
  bool operator==(const SetFieldUpdate&) const = default;
};
const core::json::RecordSpec& describe(const KeepFieldUpdate*);
const core::json::RecordSpec& describe(const ClearFieldUpdate*);
const core::json::RecordSpec& describe(const SetFieldUpdate*);

// A change of a text field, tagged by `action`: "keep" (the default), "clear", or "set" with a `value`.
using FieldUpdate = std::variant<KeepFieldUpdate, ClearFieldUpdate, SetFieldUpdate>;
const core::json::TaggedSpec& describe(const FieldUpdate*);

}  // namespace quillet::application_api_types
