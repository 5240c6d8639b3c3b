// The request of `selections.remove_many` with the two types it holds: the revision guard of a related memo and
// what the removal does with data related to the removed selections.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/selections/memo_precondition.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Whether a removal refuses to touch related data or removes it too.
enum class RelatedRemovalPolicy { Reject, Remove };
const core::json::UnitEnumSpec& describe(const RelatedRemovalPolicy*);

struct SelectionRemoveManyRequest {
  std::string memo_id;
  std::string expected_revision;
  std::vector<std::string> selection_ids;
  RelatedRemovalPolicy related_policy = RelatedRemovalPolicy::Reject;
  std::vector<MemoPrecondition> related_memos;
  std::optional<MemoDocumentUpdate> document;
  std::string idempotency_key;
  bool operator==(const SelectionRemoveManyRequest&) const = default;
};
const core::json::RecordSpec& describe(const SelectionRemoveManyRequest*);

}  // namespace quillet::application_api_types
