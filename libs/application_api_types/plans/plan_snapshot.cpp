#include "application_api_types/plans/plan_snapshot.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kPlansModule = "plans";
}

const json::UnitEnumSpec& describe(const PlanKind*) {
  static const auto spec =
      json::unit_enum<PlanKind>("PlanKind", {"reminder", "agent"},
                                {"A personal reminder for the human user; it does not execute an AI task.",
                                 "Scheduled work executed by the application agent, not a human reminder."})
          .api_module(kPlansModule);
  return spec;
}

const json::RecordSpec& describe(const MemoPlanTarget*) {
  static const auto spec = json::record<MemoPlanTarget>("MemoPlanTarget", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const SelectionPlanTarget*) {
  static const auto spec = json::record<SelectionPlanTarget>("SelectionPlanTarget", json::closed)
                               .field<&SelectionPlanTarget::selection_id>("selection_id")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const PlanTarget*) {
  static const auto spec = json::tagged<PlanTarget>("PlanTarget", "kind", json::closed,
                                                    {json::alternative<MemoPlanTarget>("memo"),
                                                     json::alternative<SelectionPlanTarget>("selection")})
                               .api_module(kPlansModule);
  return spec;
}

const json::UnitEnumSpec& describe(const RecurrenceKind*) {
  static const auto spec =
      json::unit_enum<RecurrenceKind>("RecurrenceKind", {"daily", "weekly", "monthly", "yearly", "custom"})
          .api_module(kPlansModule);
  return spec;
}

const json::UnitEnumSpec& describe(const RecurrenceUnit*) {
  static const auto spec =
      json::unit_enum<RecurrenceUnit>("RecurrenceUnit", {"days", "weeks", "months"}).api_module(kPlansModule);
  return spec;
}

const json::RecordSpec& describe(const PlanRecurrence*) {
  using R = PlanRecurrence;
  static const auto spec = json::record<R>("PlanRecurrence", json::closed)
                               .api_module(kPlansModule)
                               .field<&R::recurrence_type>("recurrence_type")
                               .field<&R::interval_value>("interval_value", json::defaulted)
                               .field<&R::custom_unit>("custom_unit")
                               .field<&R::end_date>("end_date")
                               .field<&R::max_occurrences>("max_occurrences")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanSnapshot*) {
  using S = PlanSnapshot;
  static const auto spec =
      json::record<S>("PlanSnapshot", json::open)
          .api_module(kPlansModule)
          .field<&S::plan_id>("plan_id")
          .field<&S::revision>("revision")
          .field<&S::memo_id>("memo_id")
          .field<&S::owner_revision>("owner_revision")
          .field<&S::kind>("kind")
          .field<&S::target>("target")
          .field<&S::due_date>("due_date",
                               json::doc("Actual saved device-local wall time,without a UTC offset. Compare "
                                         "an\nunqualified human clock request directly with this value,not "
                                         "with UTC."))
          .field<&S::time_semantics>("time_semantics")
          .field<&S::alert_minutes>("alert_minutes")
          .field<&S::recurrence>("recurrence")
          .field<&S::selection_text>("selection_text")
          .field<&S::selection_anchor_present>("selection_anchor_present")
          .field<&S::custom_action_text>("custom_action_text")
          .field<&S::active>("active")
          .field<&S::completion_count>("completion_count")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
