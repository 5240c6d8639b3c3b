// The view scopes the front end's mounted views report (command automation_view_scopes): scope id → the
// scope's summary. A scope lives while its view is attached; detaching the view removes its scopes.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "application_api_types/views/view_summary.h"

namespace quillet::view_bridge {

// The window `label` reports every scope of its view `view_id`, in place of the ones reported before. Ignored
// unless `label` is bound to `view_id`; scopes naming another view are not taken.
void automation_view_scopes(std::string_view label, std::string_view view_id,
                            std::vector<application_api_types::ViewSummary> scopes);

// The scopes of the views attached now, in scope id order.
std::vector<application_api_types::ViewSummary> list_view_summaries();
std::optional<application_api_types::ViewSummary> find_view_scope(std::string_view scope_id);

// Removes every scope of the view `view_id`.
void remove_view_scopes(std::string_view view_id);

}  // namespace quillet::view_bridge
