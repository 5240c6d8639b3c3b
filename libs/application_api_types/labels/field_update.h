// The three-way update of one member that partial update requests carry where the stored value can be kept,
// cleared or replaced: {"action": "keep"} (the default of a member left out), {"action": "clear"} or
// {"action": "set", "value": V}. One generic type, declared for text, plan due times and plan recurrences.
#pragma once

#include <string>
#include <variant>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// Keep and clear ignore any further member; set takes exactly `value`.
struct KeepFieldUpdate {
  bool operator==(const KeepFieldUpdate&) const = default;
};
struct ClearFieldUpdate {
  bool operator==(const ClearFieldUpdate&) const = default;
};
template <class T>
struct SetFieldUpdateOf {
  T value;
  bool operator==(const SetFieldUpdateOf&) const = default;
};
const core::json::RecordSpec& describe(const KeepFieldUpdate*);
const core::json::RecordSpec& describe(const ClearFieldUpdate*);

// A change of a member of type T, tagged by `action`. Every instance is named "FieldUpdate" in texts and
// schemas; its schema identity names the inner type, so one document keeps one definition per inner type.
template <class T>
using FieldUpdateOf = std::variant<KeepFieldUpdate, ClearFieldUpdate, SetFieldUpdateOf<T>>;

// Declared for std::string, PlanTime and PlanRecurrence (defined in field_update.cpp).
template <class T>
const core::json::RecordSpec& describe(const SetFieldUpdateOf<T>*);
template <class T>
const core::json::TaggedSpec& describe(const FieldUpdateOf<T>*);

using SetFieldUpdate = SetFieldUpdateOf<std::string>;
using FieldUpdate = FieldUpdateOf<std::string>;

}  // namespace quillet::application_api_types
