// Lookups of the agent tool bridge's advice: a string inside a proposed call's arguments at a JSON pointer whose
// `*` segments take bound array indices, the canonical operations of tools a flow needs, the display names of
// resource kinds and revision roles, and the text form of a finished SHA-256 state.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"
#include "application_api_types/preconditions/preconditions.h"
#include "core/crypto.h"

namespace quillet::agent_task::interp {

using Json = nlohmann::json;

// The value a JSON pointer (RFC 6901) names in `root`: "" is `root` itself; otherwise "/"-separated tokens with
// "~1" for "/" and "~0" for "~", object keys matched exactly and array elements by decimal index without leading
// zeros. Null when the pointer is malformed or names nothing.
const Json* resolve_json_pointer(const Json& root, std::string_view pointer);

// The string at `pattern` in `arguments`, each `*` segment replaced from left to right by the next of `indices`
// in decimal; none when a `*` finds no index left, or when the value there is missing or no string. Indices left
// over are ignored.
std::optional<std::string> resolve_pointer_pattern(const Json& arguments, std::span<const std::uint64_t> indices,
                                                   std::string_view pattern);

// The canonical ids of the named tools in `catalogue` (looked up by tool name), in the order of `tool_names`,
// leaving out unknown tools and the ids in `leave_out`.
std::vector<std::string> missing_contract_operations(
    std::span<const std::string_view> tool_names, std::span<const std::string_view> leave_out,
    std::span<const application_api_types::OperationDescriptor> catalogue);

// "AssistantChat", "SharedFolderMove", ...: the kind's JSON name in upper camel case.
std::string resource_kind_display(application_api_types::ResourceKind kind);
// "Current", "Options", "Assignments", "Impact", "Draft", "Base".
std::string revision_role_display(application_api_types::RevisionRole role);

// Finishes the state and gives its digest as 64 lower-case hexadecimal digits.
std::string sha256_hex_of_state(core::Sha256& state);

}  // namespace quillet::agent_task::interp
