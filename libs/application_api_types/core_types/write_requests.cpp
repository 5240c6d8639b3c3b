#include "application_api_types/core_types/write_requests.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const EditRequest*) {
  using R = EditRequest;
  static const auto spec = json::record<R>("EditRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::replacements>("replacements")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReplaceRequest*) {
  using R = ReplaceRequest;
  static const auto spec = json::record<R>("ReplaceRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::markdown>("markdown")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DraftCommitRequest*) {
  using R = DraftCommitRequest;
  static const auto spec = json::record<R>("DraftCommitRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const TextLayerSelectRequest*) {
  using R = TextLayerSelectRequest;
  static const auto spec = json::record<R>("TextLayerSelectRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::text_layer>("text_layer")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PinRequest*) {
  using R = PinRequest;
  static const auto spec = json::record<R>("PinRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .field<&R::pinned>("pinned")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DuplicateRequest*) {
  using R = DuplicateRequest;
  static const auto spec = json::record<R>("DuplicateRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::title>("title")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MutationRequest*) {
  using R = MutationRequest;
  static const auto spec = json::record<R>("MutationRequest", json::closed)
                               .api_module("")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoRequest*) {
  static const auto spec = json::record<MemoRequest>("MemoRequest", json::closed)
                               .api_module("")
                               .field<&MemoRequest::memo_id>("memo_id")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
