#include "application_api_types/core_types/document_edit.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const Replacement*) {
  static const auto spec =
      json::record<Replacement>("Replacement", json::closed)
          .api_module("")
          .field<&Replacement::old_text>(
              "old_text", json::doc("Unique exact substring; it can still match after a committed edit."))
          .field<&Replacement::new_text>("new_text",
                                         json::doc("Repeating A -> A+X inserts X again. Reuse the committed "
                                                   "edit instead of repeating it to verify success."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const EditCandidate*) {
  static const auto spec = json::record<EditCandidate>("EditCandidate", json::closed)
                               .field<&EditCandidate::replacements>("replacements")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReplaceCandidate*) {
  static const auto spec = json::record<ReplaceCandidate>("ReplaceCandidate", json::closed)
                               .field<&ReplaceCandidate::markdown>("markdown")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const Candidate*) {
  static const auto spec = json::tagged<Candidate>("Candidate", "kind", json::closed,
                                                   {json::alternative<EditCandidate>("edit"),
                                                    json::alternative<ReplaceCandidate>("replace")})
                               .api_module("");
  return spec;
}

const json::RecordSpec& describe(const MemoCommentChange*) {
  static const auto spec = json::record<MemoCommentChange>("MemoCommentChange", json::closed)
                               .api_module("")
                               .field<&MemoCommentChange::selection_id>("selection_id")
                               .field<&MemoCommentChange::comment>(
                                   "comment", json::doc("Null/empty removes only the comment; its anchor remains."))
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoDocumentUpdate*) {
  using U = MemoDocumentUpdate;
  static const auto spec =
      json::record<U>("MemoDocumentUpdate", json::closed)
          .api_module("")
          .field<&U::text_layer>("text_layer", json::defaulted)
          .field<&U::candidate>("candidate")
          .field<&U::comment_changes>("comment_changes", json::defaulted, json::omit_empty,
                                      json::doc("Explicit existing-comment changes, checked against the final body."))
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
