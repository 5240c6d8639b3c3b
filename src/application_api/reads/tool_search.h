// The two discovery operations: tools.search (a ranked, paged list of the operations a client may use, with the
// input contracts of the best matches) and tools.domains (the discovery domains with their operation counts).
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::application_api::reads {

// Runs "tools.search" or "tools.domains" for the client; the arguments are consumed. Nothing is stored. Any
// other name fails with INVALID_ARGUMENT "Unknown discovery operation"; arguments that do not decode fail with
// the standard argument error; the search's own refusals are those of search_visible_catalogue. Every failure
// is an ApiError carried in the error.
core::Result<nlohmann::json> handle_tools_search(const automation_access::ApiRequestContext& context,
                                                 std::string_view operation, nlohmann::json arguments);

}  // namespace quillet::application_api::reads
