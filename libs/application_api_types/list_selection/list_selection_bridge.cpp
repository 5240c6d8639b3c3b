#include "application_api_types/list_selection/list_selection_bridge.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const ListSelectionRawRow*) {
  using R = ListSelectionRawRow;
  static const auto spec = json::record<R>("ListSelectionRawRow", json::closed)
                               .field<&R::row_id>("row_id")
                               .field<&R::memo_id>("memo_id")
                               .field<&R::selected>("selected")
                               .field<&R::origin>("origin")
                               .field<&R::notification_id>("notification_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionRawPage*) {
  using P = ListSelectionRawPage;
  static const auto spec = json::record<P>("ListSelectionRawPage", json::closed)
                               .field<&P::scope>("scope")
                               .field<&P::items>("items")
                               .field<&P::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionGetReply*) {
  static const auto spec =
      json::record<ListSelectionGetReply>("Get", json::closed).field<&ListSelectionGetReply::page>("page").build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionChoicesReply*) {
  static const auto spec = json::record<ListSelectionChoicesReply>("Choices", json::closed)
                               .field<&ListSelectionChoicesReply::page>("page")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ListSelectionUpdateReply*) {
  static const auto spec = json::record<ListSelectionUpdateReply>("Update", json::closed)
                               .field<&ListSelectionUpdateReply::result>("result")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const ListSelectionBridgeResult*) {
  static const auto spec = json::tagged<ListSelectionBridgeResult>(
      "ListSelectionBridgeResult", "kind", json::closed,
      {json::alternative<ListSelectionGetReply>("get"), json::alternative<ListSelectionChoicesReply>("choices"),
       json::alternative<ListSelectionUpdateReply>("update")});
  return spec;
}

const json::SingleKeySpec& describe(const ListSelectionBridgeOutcome*) {
  static const auto spec = bridge_outcome<ListSelectionBridgeResult>("ListSelectionBridgeOutcome");
  return spec;
}

const json::RecordSpec& describe(const ListSelectionBridgeAcknowledgement*) {
  static const auto spec = bridge_acknowledgement<ListSelectionBridgeResult>("ListSelectionBridgeAcknowledgement");
  return spec;
}

}  // namespace quillet::application_api_types
