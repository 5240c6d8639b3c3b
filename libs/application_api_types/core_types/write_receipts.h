// Results of the writes that extend the common write receipt: the receipt's members stand at the top level,
// followed by the write's own optional members, each left out when it has no value.
#pragma once

#include <optional>
#include <vector>

#include "application_api_types/core_types/body_proofs.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// `documents.edit`: the proof is present only when the persisted bytes exactly match the candidate.
struct DocumentEditResult {
  MutationResult receipt;
  std::optional<ExactEditCommitProof> exact_edit_proof;
  bool operator==(const DocumentEditResult&) const = default;
};
const core::json::RecordSpec& describe(const DocumentEditResult*);

// `documents.replace`, `memos.create` and `drafts.create`: the proof of the committed body, the whole-memo plan a
// creation committed when asked to, the memo after the write, and the live schedules the transaction observed.
struct DocumentWriteResult {
  MutationResult receipt;
  std::optional<BodyCommitProof> body_commit_proof;
  std::optional<PlanSnapshot> plan;
  std::optional<MemoSnapshot> memo_snapshot;
  std::optional<core::json::Size> plan_count;
  bool operator==(const DocumentWriteResult&) const = default;
};
const core::json::RecordSpec& describe(const DocumentWriteResult*);

// `drafts.select_text_layer`: one proof per layer whose bytes the selection verified unchanged, at most two.
struct TextLayerSelectionResult {
  MutationResult receipt;
  std::vector<BodyPreservationProof> body_preservation_proofs;
  bool operator==(const TextLayerSelectionResult&) const = default;
};
const core::json::RecordSpec& describe(const TextLayerSelectionResult*);

// `memos.update` and `drafts.update`; receipts stored before the snapshot existed have none.
struct MemoUpdateResult {
  MutationResult receipt;
  std::optional<MemoSnapshot> memo_snapshot;
  std::optional<BodyPreservationProof> body_preservation_proof;
  std::optional<core::json::Size> plan_count;
  bool operator==(const MemoUpdateResult&) const = default;
};
const core::json::RecordSpec& describe(const MemoUpdateResult*);

}  // namespace quillet::application_api_types
