#include "application_api_types/views/state/view_scope_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const ViewScreen*) {
  static const auto spec =
      json::unit_enum<ViewScreen>("ViewScreen", {"application", "document", "attachments", "memos", "reminders",
                                                 "agent_schedule", "folders", "navigation", "history",
                                                 "notifications", "drafts"})
          .api_module("views");
  return spec;
}

const json::RecordSpec& describe(const ViewSummary*) {
  using S = ViewSummary;
  static const auto spec = json::record<S>("ViewSummary", json::closed)
                               .api_module("views")
                               .field<&S::scope_id>("scope_id")
                               .field<&S::view_id>("view_id")
                               .field<&S::label>("label")
                               .field<&S::revision>("revision")
                               .field<&S::screen>("screen")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
