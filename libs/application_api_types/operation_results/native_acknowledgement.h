// The identity under which an agent run keeps the acknowledgement of an operation that the application accepted
// or committed: derived from the operation's dotted name and the `operation_id` of its result, so that a later
// check can find the acknowledgement of an earlier call from those two texts alone.
#pragma once

#include <string>
#include <string_view>

namespace quillet::application_api_types {

// The SHA-256 digest, as 64 lower-case hexadecimal digits, of the compact JSON array [operation,
// operation_id] (no white space; strings escaped by the program's one JSON escaping rule). The order of the two
// texts matters. Cannot fail.
std::string native_acknowledgement_identity(std::string_view operation, std::string_view operation_id);

}  // namespace quillet::application_api_types
