// The storage read handlers and the tool search, as the dispatcher and the generic read path call them.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::application_api::reads {

// Serves a catalogue read by its operation id; an id it does not serve fails with FORBIDDEN "Unknown read
// operation".
core::Result<nlohmann::json> dispatch_read_operation(const automation_access::ApiRequestContext& context,
                                                     std::string_view operation, const nlohmann::json& arguments);

// Serves tools.search and tools.domains.
core::Result<nlohmann::json> handle_tools_search(const automation_access::ApiRequestContext& context,
                                                 std::string_view operation, nlohmann::json arguments);

}  // namespace quillet::application_api::reads
