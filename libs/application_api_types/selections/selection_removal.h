// The requests that move or remove selections: a new anchor for one selection, and the removal of one or an
// exact set of selections with what happens to their related plans, links and comments. Shape only: existence,
// revisions, emptiness and repeats are the operations' to judge.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/selections/memo_precondition.h"
#include "application_api_types/selections/selection_anchors.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Whether a removal refuses to touch related data or removes it too.
enum class RelatedRemovalPolicy { Reject, Remove };
const core::json::UnitEnumSpec& describe(const RelatedRemovalPolicy*);

// Gives one selection a new anchor; its identity, discussion, plans and links stay.
struct SelectionUpdateRequest {
  std::string memo_id;
  std::string selection_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  SelectionTarget target;
  bool operator==(const SelectionUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const SelectionUpdateRequest*);

// Removes one selection from every layer of its memo; the selected text stays. `related_memos` guards the other
// memos that own affected links.
struct SelectionRemoveRequest {
  std::string memo_id;
  std::string selection_id;
  std::string expected_revision;
  std::string idempotency_key;
  RelatedRemovalPolicy related_policy = RelatedRemovalPolicy::Reject;
  std::vector<MemoPrecondition> related_memos;
  bool operator==(const SelectionRemoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const SelectionRemoveRequest*);

// Removes an exact set of selections, optionally with a working-document update in the same commit.
struct SelectionRemoveManyRequest {
  std::string memo_id;
  std::string expected_revision;
  std::vector<std::string> selection_ids;
  RelatedRemovalPolicy related_policy = RelatedRemovalPolicy::Reject;
  std::vector<MemoPrecondition> related_memos;
  std::optional<MemoDocumentUpdate> document;  // left out when written without one
  std::string idempotency_key;
  bool operator==(const SelectionRemoveManyRequest&) const = default;
};
const core::json::RecordSpec& describe(const SelectionRemoveManyRequest*);

}  // namespace quillet::application_api_types
