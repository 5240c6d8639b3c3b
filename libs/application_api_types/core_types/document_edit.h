// The shared request types with which a caller asks for a change of a memo's text: a candidate text (exact
// replacements or a whole new body), the comment changes that go with it, and the bundle of both with the text
// layer they apply to. What a change does to a memo belongs to the operation that carries it; these types only
// read, write and describe the change, and check nothing of its content.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One exact replacement: `old_text` must occur once in the current text and becomes `new_text`.
struct Replacement {
  std::string old_text;
  std::string new_text;
  bool operator==(const Replacement&) const = default;
};
const core::json::RecordSpec& describe(const Replacement*);

// The candidate's "edit" form: exact replacements in the current text of the layer.
struct EditCandidate {
  std::vector<Replacement> replacements;
  bool operator==(const EditCandidate&) const = default;
};
// The candidate's "replace" form: the whole new body as Markdown.
struct ReplaceCandidate {
  std::string markdown;
  bool operator==(const ReplaceCandidate&) const = default;
};
const core::json::RecordSpec& describe(const EditCandidate*);
const core::json::RecordSpec& describe(const ReplaceCandidate*);

// The proposed new text, tagged by `kind` ("edit" or "replace").
using Candidate = std::variant<EditCandidate, ReplaceCandidate>;
const core::json::TaggedSpec& describe(const Candidate*);

// The new comment of one existing selection; none or an empty text removes the comment and keeps the selection.
struct MemoCommentChange {
  std::string selection_id;
  std::optional<std::string> comment;
  bool operator==(const MemoCommentChange&) const = default;
};
const core::json::RecordSpec& describe(const MemoCommentChange*);

// A change of a memo's text and of its comments in one write.
struct MemoDocumentUpdate {
  TextLayer text_layer = TextLayer::Source;
  Candidate candidate;
  std::vector<MemoCommentChange> comment_changes;  // left out when written empty
  bool operator==(const MemoDocumentUpdate&) const = default;
};
const core::json::RecordSpec& describe(const MemoDocumentUpdate*);

}  // namespace quillet::application_api_types
