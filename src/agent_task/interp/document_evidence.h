// Proof, from the run's own records and without reading the store again, that a committed exact edit changed a
// memo's text exactly as requested: the text the run read at the request's expected revision, with the request's
// replacements applied by the application's rule, must match the write's commit proof byte for byte, and the edit
// must still be the memo's latest known state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent_task/task_records.h"
#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/core_types/write_requests.h"
#include "application_api_types/core_types/write_results.h"

namespace quillet::agent_task::interp {

// One proven edit: the decoded request and proof, the verified text after the edit when it is at most 8192 bytes,
// and the output name of the step.
struct ExactEditEvidence {
  application_api_types::EditRequest request;
  application_api_types::ExactEditCommitProof proof;
  std::optional<std::string> committed_text;
  std::string output_name;
  bool operator==(const ExactEditEvidence&) const = default;
};

// A memo layer's complete text as the run's reads give it, with the reads' digest and byte count.
struct ReconstructedText {
  std::string text;
  std::string content_digest;
  std::uint64_t byte_count = 0;
};

// What the proof takes from the rest of the interpreter and from the application.
struct DocumentEvidenceServices {
  // The complete text of the memo layer ("source" or "processed") at a revision, assembled from the reads held in
  // the scope (only the presented ones when the flag is set); none when the reads do not give it whole.
  std::function<std::optional<ReconstructedText>(const Scope& scope, std::string_view memo_id,
                                                 std::string_view revision, std::string_view layer,
                                                 bool presented_only)>
      reconstruct_text;
  // The application's exact replacement rule applied to a text; none when it refuses the candidate.
  std::function<std::optional<std::string>(std::string_view text, const application_api_types::EditCandidate& edit)>
      apply_replacements;
};

// The proven "documents_edit" steps, newest first, one per memo layer (the newest wins). Every test is silent: a
// step that fails one gives no entry. Re-deriving a step costs its base byte count times the sum of its `old_text`
// lengths (an empty one counting 1), charged against `budget` before the re-derivation; a step whose cost exceeds
// what is left is passed over. Nothing is proven when the scope has no set of presented results.
std::vector<ExactEditEvidence> collect_exact_edit_evidence(const Scope& scope, std::span<const StepRecord> steps,
                                                           const std::map<std::string, std::string>& latest_revisions,
                                                           std::uint64_t& budget, bool presented_only,
                                                           const DocumentEvidenceServices& services);

}  // namespace quillet::agent_task::interp
