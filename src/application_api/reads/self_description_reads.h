// The reads with which a client learns about the application API and its own earlier calls: schema.get (the
// contracts of one operation or of a batch, with repair suggestions for wrong ids), app.capabilities (the
// catalogue as this client may use it, the limits and two readiness flags), app.identity (the answering
// instance) and operations.get / operations.find (the stored receipt of an earlier mutating call).
//
// Each takes the caller's context and the arguments and returns the JSON result, or an ApiError carried in the
// error. None of them writes anything.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application_api/reads/catalogue_search.h"
#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::application_api::reads {

core::Result<nlohmann::json> read_schema(const automation_access::ApiRequestContext& context,
                                         const nlohmann::json& arguments);
core::Result<nlohmann::json> read_app_capabilities(const automation_access::ApiRequestContext& context,
                                                   const nlohmann::json& arguments);
core::Result<nlohmann::json> read_app_identity(const automation_access::ApiRequestContext& context,
                                               const nlohmann::json& arguments);
// operations.get: the receipt named by its id.
core::Result<nlohmann::json> read_operation_receipt(const automation_access::ApiRequestContext& context,
                                                    const nlohmann::json& arguments);
// operations.find: the receipt of the client's operation id and idempotency key.
core::Result<nlohmann::json> find_operation_receipt(const automation_access::ApiRequestContext& context,
                                                    const nlohmann::json& arguments);

// The tools.search arguments that may find what a wrong operation name was meant to be: none when the name is
// longer than 1024 bytes, holds no search word, or (lower-cased, "." turned into "_") is the tool name of any
// catalogue operation; else {"query": its words, "limit": 3, "schema_limit": 3} with "domain" when exactly one
// visible domain is named by the words.
std::optional<nlohmann::json> tools_search_arguments_for(const VisibleCatalogue& visible, std::string_view name);

}  // namespace quillet::application_api::reads
