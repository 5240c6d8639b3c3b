#include "application_api_types/labels/label_types.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kLabelsModule = "labels";
}

const json::RecordSpec& describe(const LabelSnapshot*) {
  using R = LabelSnapshot;
  static const auto spec = json::record<R>("LabelSnapshot", json::closed)
                               .api_module(kLabelsModule)
                               .field<&R::label_id>("label_id")
                               .field<&R::revision>("revision")
                               .field<&R::name>("name")
                               .field<&R::color>("color")
                               .field<&R::assigned_memo_count>("assigned_memo_count")
                               .field<&R::assignments_revision>("assignments_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LabelRequest*) {
  static const auto spec = json::record<LabelRequest>("LabelRequest", json::closed)
                               .api_module(kLabelsModule)
                               .field<&LabelRequest::label_id>("label_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LabelCreateRequest*) {
  using R = LabelCreateRequest;
  static const auto spec = json::record<R>("LabelCreateRequest", json::closed)
                               .api_module(kLabelsModule)
                               .field<&R::name>("name")
                               .field<&R::color>("color")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LabelUpdateRequest*) {
  using R = LabelUpdateRequest;
  static const auto spec = json::record<R>("LabelUpdateRequest", json::closed)
                               .api_module(kLabelsModule)
                               .field<&R::label_id>("label_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::name>("name")
                               .field<&R::color>("color", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LabelDeleteRequest*) {
  using R = LabelDeleteRequest;
  static const auto spec = json::record<R>("LabelDeleteRequest", json::closed)
                               .api_module(kLabelsModule)
                               .field<&R::label_id>("label_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::expected_assignments_revision>("expected_assignments_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const LabelMutationResult*) {
  using R = LabelMutationResult;
  static const auto spec =
      json::record<R>("LabelMutationResult", json::open)
          .api_module(kLabelsModule)
          .field<&R::receipt>("receipt", json::flatten)
          .field<&R::label>("label", json::omit_none,
                            json::doc("Actual normalized name, color and version from the transaction."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const LabelPage*) {
  static const auto spec = json::record<LabelPage>("LabelPage", json::closed)
                               .api_module(kLabelsModule)
                               .field<&LabelPage::items>("items")
                               .field<&LabelPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AssignmentRequest*) {
  using R = AssignmentRequest;
  static const auto spec = json::record<R>("AssignmentRequest", json::closed)
                               .api_module(kLabelsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::label_ids>("label_ids")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
