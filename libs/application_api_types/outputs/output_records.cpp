#include "application_api_types/outputs/output_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kOutputsModule = "outputs";
}

const json::UnitEnumSpec& describe(const OutputTextPart*) {
  static const auto spec =
      json::unit_enum<OutputTextPart>("OutputTextPart", {"output", "original"}).api_module(kOutputsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const OutputTextFormat*) {
  static const auto spec =
      json::unit_enum<OutputTextFormat>("OutputTextFormat", {"markdown", "plain_text"}).api_module(kOutputsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const OutputApplicationState*) {
  static const auto spec =
      json::unit_enum<OutputApplicationState>("OutputApplicationState", {"pending", "applied", "review_draft"})
          .api_module(kOutputsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const OutputApplyMode*) {
  static const auto spec = json::unit_enum<OutputApplyMode>("OutputApplyMode", {"guarded_owner", "review_draft"})
                               .api_module(kOutputsModule);
  return spec;
}

const json::RecordSpec& describe(const OutputTextReadRequest*) {
  static const auto spec =
      json::record<OutputTextReadRequest>("OutputTextReadRequest", json::closed)
          .api_module(kOutputsModule)
          .field<&OutputTextReadRequest::session_id>("session_id")
          .field<&OutputTextReadRequest::part>(
              "part", json::doc("Only output and original are available here; input uses processing.read_text."))
          .field<&OutputTextReadRequest::expected_revision>(
              "expected_revision",
              json::doc("For output use outputs.get /output_text/revision; for original use /original_text/revision. "
                        "Continue with the returned /snapshot/revision, never the parent /revision."))
          .field<&OutputTextReadRequest::offset>("offset", json::defaulted)
          .field<&OutputTextReadRequest::length>("length")
          .build();
  return spec;
}

const json::RecordSpec& describe(const OutputApplyRequest*) {
  static const auto spec =
      json::record<OutputApplyRequest>("OutputApplyRequest", json::closed)
          .api_module(kOutputsModule)
          .field<&OutputApplyRequest::session_id>("session_id")
          .field<&OutputApplyRequest::expected_revision>(
              "expected_revision", json::doc("Parent output revision from outputs.get /revision; text-part revisions "
                                             "do not authorize applying output."))
          .field<&OutputApplyRequest::mode>("mode", json::defaulted)
          .field<&OutputApplyRequest::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const OutputListRequest*) {
  static const auto spec =
      json::record<OutputListRequest>("OutputListRequest", json::closed)
          .api_module(kOutputsModule)
          .field<&OutputListRequest::memo_id>(
              "memo_id", json::doc("Match the original destination or resulting memo, including a removed owner."))
          .field<&OutputListRequest::application>("application")
          .field<&OutputListRequest::limit>("limit", json::defaulted)
          .field<&OutputListRequest::cursor>("cursor")
          .build();
  return spec;
}

const json::RecordSpec& describe(const OutputListItem*) {
  static const auto spec = json::record<OutputListItem>("OutputListItem", json::open)
                               .api_module(kOutputsModule)
                               .field<&OutputListItem::session_id>("session_id")
                               .field<&OutputListItem::owner_memo_id>("owner_memo_id")
                               .field<&OutputListItem::memo_id>("memo_id")
                               .field<&OutputListItem::completed_at>("completed_at")
                               .field<&OutputListItem::application>("application")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const OutputPage*) {
  static const auto spec = json::record<OutputPage>("OutputPage", json::open)
                               .api_module(kOutputsModule)
                               .field<&OutputPage::items>("items")
                               .field<&OutputPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const OutputRequest*) {
  static const auto spec = json::record<OutputRequest>("OutputRequest", json::closed)
                               .api_module(kOutputsModule)
                               .field<&OutputRequest::session_id>("session_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const OutputSnapshot*) {
  static const auto spec = json::record<OutputSnapshot>("OutputSnapshot", json::open)
                               .api_module(kOutputsModule)
                               .field<&OutputSnapshot::session_id>("session_id")
                               .field<&OutputSnapshot::revision>("revision")
                               .field<&OutputSnapshot::memo_id>("memo_id")
                               .field<&OutputSnapshot::application>("application")
                               .field<&OutputSnapshot::can_apply>("can_apply")
                               .field<&OutputSnapshot::text_format>("text_format")
                               .field<&OutputSnapshot::output_text>("output_text")
                               .field<&OutputSnapshot::original_text>("original_text")
                               .field<&OutputSnapshot::completion_status>("completion_status")
                               .field<&OutputSnapshot::warning_message>("warning_message")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
