// What an observed app.context result says about the current document when it says there is none: the agent keeps
// it as a small fact (no current document, no selection to query, an empty selection not measured) instead of the
// whole observation.
#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace quillet::application_api_types {

// Reads `observed` (left as it is) as an AppContextSnapshot. When it decodes with state "no_document", no visible
// document and no candidate views: {"current_document_present": false, "document_selection_query_available":
// false, "selection_empty": "not_measured"}. Anything else, a value that does not decode included: none.
std::optional<nlohmann::json> context_availability_from_app_context(const nlohmann::json& observed);

}  // namespace quillet::application_api_types
