#include "application_api/reads/tool_search.h"

#include <nlohmann/json.hpp>

#include "application_api/reads/catalogue_search.h"
#include "application_api/api_entry.h"
#include "application_api_types/self_description.h"
#include "core/api_args.h"
#include "core/api_error.h"
#include "core/json/codec_io.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;

namespace {

std::unexpected<core::Error> refuse_arguments(core::ApiError error) {
  return std::unexpected(core::into_error(std::move(error)));
}

}  // namespace

core::Result<nlohmann::json> handle_tools_search(const automation_access::ApiRequestContext& context,
                                                 std::string_view operation, nlohmann::json arguments) {
  // The hold is kept until the handler returns, so access cannot be switched off in the middle of a search.
  auto hold = authorize_api_client(context.client_id);
  if (!hold) return std::unexpected(std::move(hold).error());
  const VisibleCatalogue& visible = client_catalogue(context.read_only);

  if (operation == "tools.search") {
    // A null query stands for the empty one, as an absent query does.
    if (arguments.is_object()) {
      auto query = arguments.find("query");
      if (query != arguments.end() && query->is_null()) arguments.erase(query);
    }
    auto request = core::decode_arguments<api::ToolSearchRequest>(std::move(arguments));
    if (!request) return refuse_arguments(std::move(request).error());
    auto page = search_visible_catalogue(visible, *request, {}, kDiscoveryQueryLimit);
    if (!page) return std::unexpected(std::move(page).error());
    return core::json::to_value(*page);
  }
  if (operation == "tools.domains") {
    // Any object is accepted with its keys ignored; anything else must read as a request without fields.
    if (!arguments.is_object()) {
      auto empty = core::decode_arguments<api::Empty>(arguments);
      if (!empty) return refuse_arguments(std::move(empty).error());
    }
    return core::json::to_value(visible_domain_counts(visible));
  }
  return core::api_failure(core::ErrorCode::InvalidArgument, "Unknown discovery operation");
}

}  // namespace quillet::application_api::reads
