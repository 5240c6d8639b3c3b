#include "application_api_types/processing/processing_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const ProcessingPhase*) {
  static const auto spec = json::unit_enum<ProcessingPhase>("ProcessingPhase", {"queued", "running", "paused",
                                                                                "completed", "failed", "cancelled",
                                                                                "interrupted"})
                               .api_module("processing");
  return spec;
}

const json::RecordSpec& describe(const ProcessingMediaSnapshot*) {
  static const auto spec = json::record<ProcessingMediaSnapshot>("ProcessingMediaSnapshot", json::open)
                               .api_module("processing")
                               .field<&ProcessingMediaSnapshot::revision>("revision")
                               .field<&ProcessingMediaSnapshot::name>("name")
                               .field<&ProcessingMediaSnapshot::mime_type>("mime_type")
                               .field<&ProcessingMediaSnapshot::byte_count>("byte_count")
                               .field<&ProcessingMediaSnapshot::sha256>("sha256")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingListItem*) {
  static const auto spec = json::record<ProcessingListItem>("ProcessingListItem", json::open)
                               .api_module("processing")
                               .field<&ProcessingListItem::processing_id>("processing_id")
                               .field<&ProcessingListItem::memo_id>("memo_id")
                               .field<&ProcessingListItem::result_memo_id>("result_memo_id")
                               .field<&ProcessingListItem::created_at>("created_at")
                               .field<&ProcessingListItem::has_output>("has_output")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingPage*) {
  static const auto spec = json::record<ProcessingPage>("ProcessingPage", json::open)
                               .api_module("processing")
                               .field<&ProcessingPage::items>("items")
                               .field<&ProcessingPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingSnapshot*) {
  static const auto spec =
      json::record<ProcessingSnapshot>("ProcessingSnapshot", json::open)
          .api_module("processing")
          .field<&ProcessingSnapshot::processing_id>("processing_id")
          .field<&ProcessingSnapshot::memo_id>("memo_id")
          .field<&ProcessingSnapshot::revision>("revision")
          .field<&ProcessingSnapshot::phase>("phase")
          .field<&ProcessingSnapshot::processing>("processing")
          .field<&ProcessingSnapshot::custom_action_text>("custom_action_text")
          .field<&ProcessingSnapshot::queue_task>("queue_task")
          .field<&ProcessingSnapshot::cancellation_reference>(
              "cancellation_reference", json::omit_none,
              json::doc("Historical target of a confirmed cancellation. Use as processing.cancel\ntask to "
                        "acknowledge the same cancellation after queue removal. This is\nnot a live queue reference "
                        "and cannot authorize pause/resume or new work."))
          .field<&ProcessingSnapshot::input_text>("input_text")
          .field<&ProcessingSnapshot::input_media>("input_media")
          .field<&ProcessingSnapshot::output_text>("output_text")
          .field<&ProcessingSnapshot::original_text>("original_text")
          .field<&ProcessingSnapshot::output_applied>("output_applied")
          .field<&ProcessingSnapshot::error_message>("error_message")
          .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingAcceptance*) {
  static const auto spec = json::record<ProcessingAcceptance>("ProcessingAcceptance", json::open)
                               .api_module("processing")
                               .field<&ProcessingAcceptance::operation_id>("operation_id")
                               .field<&ProcessingAcceptance::status>("status")
                               .field<&ProcessingAcceptance::processing_id>("processing_id")
                               .field<&ProcessingAcceptance::memo_id>("memo_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingListRequest*) {
  static const auto spec =
      json::record<ProcessingListRequest>("ProcessingListRequest", json::closed)
          .api_module("processing")
          .field<&ProcessingListRequest::memo_id>(
              "memo_id", json::doc("Match the original destination or the resulting memo, including a removed owner."))
          .field<&ProcessingListRequest::limit>("limit", json::defaulted)
          .field<&ProcessingListRequest::cursor>("cursor")
          .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingStartRequest*) {
  static const auto spec =
      json::record<ProcessingStartRequest>("ProcessingStartRequest", json::closed)
          .api_module("processing")
          .field<&ProcessingStartRequest::session_id>(
              "session_id", json::doc("A fresh execution UUID, independent of the destination memo identity."))
          .field<&ProcessingStartRequest::input>("input")
          .field<&ProcessingStartRequest::destination>(
              "destination", json::doc("Omit to create a new memo. Later destination edits are preserved."))
          .field<&ProcessingStartRequest::processing>("processing")
          .field<&ProcessingStartRequest::custom_action_text>("custom_action_text")
          .field<&ProcessingStartRequest::save_mode>("save_mode", json::defaulted)
          .field<&ProcessingStartRequest::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingRequest*) {
  static const auto spec = json::record<ProcessingRequest>("ProcessingRequest", json::closed)
                               .api_module("processing")
                               .field<&ProcessingRequest::processing_id>("processing_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProcessingTextReadRequest*) {
  static const auto spec =
      json::record<ProcessingTextReadRequest>("ProcessingTextReadRequest", json::closed)
          .api_module("processing")
          .field<&ProcessingTextReadRequest::processing_id>("processing_id")
          .field<&ProcessingTextReadRequest::part>("part")
          .field<&ProcessingTextReadRequest::expected_revision>(
              "expected_revision",
              json::doc("Selected text descriptor revision from processing.status: input_text/revision, "
                        "output_text/revision or original_text/revision. Continue with the returned "
                        "/snapshot/revision, not the parent processing /revision."))
          .field<&ProcessingTextReadRequest::offset>("offset", json::defaulted)
          .field<&ProcessingTextReadRequest::length>("length")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
