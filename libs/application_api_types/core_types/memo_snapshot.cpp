#include "application_api_types/core_types/memo_snapshot.h"

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const Lifecycle*) {
  static const auto spec = json::unit_enum<Lifecycle>("Lifecycle", {"draft", "saved"}).api_module("");
  return spec;
}

const json::RecordSpec& describe(const ObjectCapabilities*) {
  using C = ObjectCapabilities;
  static const auto spec =
      json::record<C>("ObjectCapabilities", json::closed)
          .api_module("")
          .field<&C::can_edit>("can_edit")
          .field<&C::can_create_reminder>("can_create_reminder")
          .field<&C::can_create_agent_plan>("can_create_agent_plan")
          .field<&C::can_select_text_layer>(
              "can_select_text_layer", json::defaulted,
              json::doc("True only for a live review draft exposing the Original/AI switch.\n"
                        "A source-only draft needs an AI layer before either choice is available."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentRequest*) {
  static const auto spec = json::record<DocumentRequest>("DocumentRequest", json::closed)
                               .api_module("")
                               .field<&DocumentRequest::memo_id>("memo_id")
                               .field<&DocumentRequest::text_layer>(
                                   "text_layer", json::defaulted,
                                   json::doc("Saved memos use source. Drafts support source and processed layers."))
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDocumentRead*) {
  static const auto spec = json::record<MemoDocumentRead>("MemoDocumentRead", json::closed)
                               .api_module("")
                               .field<&MemoDocumentRead::operation>("operation")
                               .field<&MemoDocumentRead::tool_name>("tool_name")
                               .field<&MemoDocumentRead::arguments>("arguments")
                               .build();
  return spec;
}

MemoDocumentRead saved_document_read(std::string memo_id) {
  constexpr std::string_view kDocumentRead = "documents.read";
  return MemoDocumentRead{std::string(kDocumentRead), tool_name_for(kDocumentRead),
                          DocumentRequest{std::move(memo_id), TextLayer::Source}};
}

const json::RecordSpec& describe(const MemoSnapshot*) {
  using S = MemoSnapshot;
  static const auto spec =
      json::record<S>("MemoSnapshot", json::closed)
          .api_module("")
          .field<&S::memo_id>("memo_id")
          .field<&S::revision>("revision")
          .field<&S::title>("title")
          .field<&S::source>("source")
          .field<&S::lifecycle>("lifecycle")
          .field<&S::created_at>("created_at")
          .field<&S::expires_at>("expires_at")
          .field<&S::pinned>("pinned")
          .field<&S::tag_ids>("tag_ids")
          .field<&S::category_ids>("category_ids")
          .field<&S::parent_folder_id>("parent_folder_id")
          .field<&S::draft_destination_folder_id>("draft_destination_folder_id")
          .field<&S::shared_folder_placement>(
              "shared_folder_placement", json::defaulted, json::omit_none,
              json::doc("Older retained receipts omit routing metadata; absence does not mean Local."))
          .field<&S::capabilities>("capabilities")
          .field<&S::read_document>("read_document", json::defaulted, json::omit_none,
                                    json::doc("Non-authorizing link to saved source text, never the editor buffer."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const MemoPage*) {
  static const auto spec = json::record<MemoPage>("MemoPage", json::closed)
                               .api_module("")
                               .field<&MemoPage::items>("items")
                               .field<&MemoPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
