// Repair of one shape of argument error before an application call: the fields of a nested record written at
// the top level of the argument object instead of inside the required property that holds that record. And the
// match of an identifier written in another text form of the same UUID.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "application_api_types/operation_descriptor.h"
#include "core/uuid.h"

namespace quillet::agent_task::interp {

using Json = nlohmann::json;

// Whether `value` is an object whose compact JSON text is at most 768 bytes.
bool fits_envelope_budget(const Json& value);
// Copies of the argument's entries whose key is not a key of `properties`.
std::map<std::string, Json> collect_undeclared_entries(const Json& arguments, const Json& properties);
// `schema` with its "$ref" links followed ("#" + a JSON pointer into `root`, at most 15 links); null when a link
// is empty, does not start with "#", finds nothing, or a 16th would be needed. A "$ref" that is no string is
// ignored.
const Json* resolve_schema_refs(const Json& schema, const Json& root);
// Whether some undeclared key is not a key of the target's "properties" (true too when it has no non-empty
// "properties" object).
bool has_undeclared_key(const std::map<std::string, Json>& undeclared, const Json& target);
// Whether some string element of `required` is not a key of `candidate`.
bool any_required_missing(const Json& required, const Json& candidate);

// The argument object with its undeclared top-level entries moved into the one missing required property whose
// schema (or whose array items' schema) is a closed object declaring them all, when exactly one such repair passes
// the operation's input check; none otherwise. An idempotency placeholder is added only for the check.
std::optional<Json> build_argument_envelope(const application_api_types::OperationDescriptor& operation,
                                            const Json& arguments);

// Moves `at` through `ids` (in the set's order) to the first identifier that parses as `uuid` in any of its text
// forms, returns it and leaves `at` just after it; none when the set runs out. A second call with the same
// iterator tells whether the match is unique.
std::optional<std::string> find_id_by_uuid(std::set<std::string>::const_iterator& at,
                                           std::set<std::string>::const_iterator end, const core::Uuid& uuid);

}  // namespace quillet::agent_task::interp
