#include "application_api_types/options/plan_and_memo_contracts.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const KeepFieldUpdate*) {
  static const auto spec = json::record<KeepFieldUpdate>("KeepFieldUpdate", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const ClearFieldUpdate*) {
  static const auto spec = json::record<ClearFieldUpdate>("ClearFieldUpdate", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const SetFieldUpdate*) {
  static const auto spec =
      json::record<SetFieldUpdate>("SetFieldUpdate", json::closed).field<&SetFieldUpdate::value>("value").build();
  return spec;
}

const json::TaggedSpec& describe(const FieldUpdate*) {
  static const auto spec = json::tagged<FieldUpdate>("FieldUpdate", "action", json::closed,
                                                     {json::alternative<KeepFieldUpdate>("keep"),
                                                      json::alternative<ClearFieldUpdate>("clear"),
                                                      json::alternative<SetFieldUpdate>("set")})
                               .api_module("plans");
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
                               .api_module("plans");
  return spec;
}

const json::RecordSpec& describe(const MemoRequest*) {
  static const auto spec =
      json::record<MemoRequest>("MemoRequest", json::closed).api_module("").field<&MemoRequest::memo_id>("memo_id").build();
  return spec;
}

const json::RecordSpec& describe(const PlanRequest*) {
  static const auto spec = json::record<PlanRequest>("PlanRequest", json::closed)
                               .api_module("plans")
                               .field<&PlanRequest::memo_id>("memo_id")
                               .field<&PlanRequest::plan_id>("plan_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MutationMemo*) {
  static const auto spec = json::record<MutationMemo>("MutationMemo", json::open).api_module("").build();
  return spec;
}

const json::RecordSpec& describe(const MutationWarning*) {
  static const auto spec = json::record<MutationWarning>("MutationWarning", json::open).api_module("").build();
  return spec;
}

const json::RecordSpec& describe(const ResourceVersion*) {
  static const auto spec = json::record<ResourceVersion>("ResourceVersion", json::open)
                               .api_module("")
                               .field<&ResourceVersion::kind>("kind")
                               .field<&ResourceVersion::resource_id>("resource_id")
                               .field<&ResourceVersion::revision>("revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MutationResult*) {
  static const auto spec = json::record<MutationResult>("MutationResult", json::open)
                               .api_module("")
                               .field<&MutationResult::operation_id>("operation_id")
                               .field<&MutationResult::affected_ids>("affected_ids")
                               .field<&MutationResult::memo>("memo")
                               .field<&MutationResult::status>("status")
                               .field<&MutationResult::warnings>("warnings", json::defaulted)
                               .field<&MutationResult::resources>("resources", json::defaulted)
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
