#include "application_api_types/views/view_summary.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const ViewScreen*) {
  static const auto spec =
      json::unit_enum<ViewScreen>(
          "ViewScreen", {"application", "document", "attachments", "memos", "reminders", "agent_schedule", "folders",
                         "navigation", "history", "notifications", "drafts"})
          .api_module("views");
  return spec;
}

const json::RecordSpec& describe(const ViewSummary*) {
  static const auto spec = json::record<ViewSummary>("ViewSummary", json::closed)
                               .api_module("views")
                               .field<&ViewSummary::scope_id>("scope_id")
                               .field<&ViewSummary::view_id>("view_id")
                               .field<&ViewSummary::label>("label")
                               .field<&ViewSummary::revision>("revision")
                               .field<&ViewSummary::screen>("screen")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
