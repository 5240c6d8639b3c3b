#include "application_api_types/recovery/recovery.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kRecoveryModule = "recovery";
}

const json::RecordSpec& describe(const RetainedDraftSnapshot*) {
  using S = RetainedDraftSnapshot;
  static const auto spec = json::record<S>("RetainedDraftSnapshot", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&S::memo_id>("memo_id")
                               .field<&S::recovery_id>("recovery_id")
                               .field<&S::conflict_id>("conflict_id")
                               .field<&S::revision>("revision")
                               .field<&S::baseline_revision>("baseline_revision")
                               .field<&S::text_layer>("text_layer")
                               .field<&S::title>("title")
                               .field<&S::updated_at>("updated_at")
                               .field<&S::body_bytes>("body_bytes")
                               .field<&S::content_digest>("content_digest")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryListRequest*) {
  using R = RecoveryListRequest;
  static const auto spec = json::record<R>("RecoveryListRequest", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryPage*) {
  static const auto spec = json::record<RecoveryPage>("RecoveryPage", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&RecoveryPage::items>("items")
                               .field<&RecoveryPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryGetRequest*) {
  using R = RecoveryGetRequest;
  static const auto spec = json::record<R>("RecoveryGetRequest", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::recovery_id>("recovery_id")
                               .field<&R::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryReadRequest*) {
  using R = RecoveryReadRequest;
  static const auto spec = json::record<R>("RecoveryReadRequest", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::recovery_id>("recovery_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryText*) {
  static const auto spec = json::record<RecoveryText>("RecoveryText", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&RecoveryText::recovery>("recovery")
                               .field<&RecoveryText::markdown>("markdown")
                               .field<&RecoveryText::offset>("offset")
                               .field<&RecoveryText::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryDiscardRequest*) {
  using R = RecoveryDiscardRequest;
  static const auto spec = json::record<R>("RecoveryDiscardRequest", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::recovery_id>("recovery_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryDiscardResult*) {
  using R = RecoveryDiscardResult;
  static const auto spec = json::record<R>("RecoveryDiscardResult", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&R::operation_id>("operation_id")
                               .field<&R::status>("status")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::recovery_id>("recovery_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryContinueRequest*) {
  using R = RecoveryContinueRequest;
  static const auto spec = json::record<R>("RecoveryContinueRequest", json::closed)
                               .api_module(kRecoveryModule)
                               .field<&R::target>("target")
                               .field<&R::recovery_id>("recovery_id")
                               .field<&R::expected_recovery_revision>("expected_recovery_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
