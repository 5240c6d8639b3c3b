#include "application_api_types/recovery/recovery.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kRecoveryModule = "recovery";
}

const json::RecordSpec& describe(const RetainedDraftSnapshot*) {
  using S = RetainedDraftSnapshot;
  static const auto spec = json::record<S>("RetainedDraftSnapshot", json::open)
                               .api_module(kRecoveryModule)
                               .field<&S::memo_id>("memo_id")
                               .field<&S::recovery_id>("recovery_id")
                               .field<&S::conflict_id>("conflict_id")
                               .field<&S::revision>("revision")
                               .field<&S::baseline_revision>("baseline_revision")
                               .field<&S::text_layer>("text_layer")
                               .field<&S::title>("title")
                               .field<&S::updated_at>("updated_at")
                               .field<&S::body_bytes>("body_bytes", json::doc("Length of the body in bytes."))
                               .field<&S::content_digest>("content_digest",
                                                          json::doc("SHA-256 of the body, lower-case hexadecimal."))
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryPage*) {
  static const auto spec = json::record<RecoveryPage>("RecoveryPage", json::open)
                               .api_module(kRecoveryModule)
                               .field<&RecoveryPage::items>("items")
                               .field<&RecoveryPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RecoveryText*) {
  static const auto spec = json::record<RecoveryText>("RecoveryText", json::open)
                               .api_module(kRecoveryModule)
                               .field<&RecoveryText::recovery>("recovery")
                               .field<&RecoveryText::markdown>("markdown")
                               .field<&RecoveryText::offset>("offset")
                               .field<&RecoveryText::next_offset>("next_offset")
                               .build();
  return spec;
}

// Read by the common argument reading of the memo database, which reports an unknown or repeated member at the
// record that holds it ("." at the top), not at the member's key.
const json::RecordSpec& describe(const RecoveryReadRequest*) {
  using R = RecoveryReadRequest;
  static const auto spec = json::record<R>("RecoveryReadRequest", json::closed)
                               .api_module(kRecoveryModule)
                               .unknown_keys_at_record()
                               .field<&R::memo_id>("memo_id")
                               .field<&R::recovery_id>("recovery_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset")
                               .field<&R::length>("length")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
