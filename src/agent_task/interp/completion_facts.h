// Probes and pieces of the interpreter's completion facts: the canonical set of memo versions a call read and its
// digest, the memo and folder objects of organisation postconditions with the tests on a write's resource
// versions, the JSON name of a result kind, the probes over the run's steps and results (committed bodies, reads
// that contradict a preservation proof, selections at a revision, pair-keyed maps), and the selection wrapper.
// Only the wrapper fails: for the rest, input of another shape makes a candidate not count.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "agent_task/task_records.h"
#include "application_api_types/analysis/analysis_sources.h"
#include "application_api_types/core_types/body_proofs.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/folders/folder_records.h"
#include "application_api_types/operation_descriptor.h"
#include "application_api_types/selections/selection_anchors.h"
#include "core/api_error.h"

namespace quillet::agent_task::interp {

// ---- Source reference sets -------------------------------------------------------------------------------------

// (memo id, revision, layer text), where the layer text is the layer's JSON string with its quotes ("\"source\""
// or "\"processed\""); ordered by bytes, field by field, without repeats.
using SourceReferenceSet = std::set<std::tuple<std::string, std::string, std::string>>;

SourceReferenceSet source_reference_set(std::vector<application_api_types::AnalysisSource> references);
// SHA-256 (64 lower-case hexadecimal digits) of the set written as a compact JSON array of three-string arrays
// in set order: "[]" for an empty set.
std::string source_reference_digest(const SourceReferenceSet& set);

// ---- Organisation postconditions -------------------------------------------------------------------------------

// One object per memo: category_ids, lifecycle ("saved" or "draft"), memo_id, parent_folder_id (null when none),
// pinned, revision, tag_ids and title; nothing else.
std::vector<Json> memo_postcondition_values(std::span<const application_api_types::MemoSnapshot> memos);
// Each folder's own JSON form.
std::vector<Json> folder_snapshot_values(std::span<const application_api_types::FolderSnapshot> folders);
// Whether some resource has exactly this kind, id and revision.
bool has_resource_version(std::span<const application_api_types::ResourceVersion> resources, std::string_view kind,
                          std::string_view id, std::string_view revision);
// How many resources have the kind "memo" or "folder" (exact).
std::size_t count_memo_and_folder_resources(std::span<const application_api_types::ResourceVersion> resources);

// The JSON string that names a result kind ("memo_page").
Json result_kind_to_value(application_api_types::ResultKind kind);

// ---- Probes over the run -----------------------------------------------------------------------------------------

// A body that a committed full write persisted and that the run's own records prove: the step's output name, the
// memo, the decoded proof, the Markdown when it is at most 8192 bytes, and its length. Borrows the step's texts.
struct CommittedBody {
  std::string_view output_name;
  std::string_view memo_id;
  application_api_types::BodyCommitProof proof;
  std::optional<std::string_view> markdown;
  std::uint64_t markdown_bytes = 0;
};

// The committed bodies of "documents_replace", "drafts_create" and "memos_create" steps, newest first, at most 8,
// looking at the newest 256 steps; one per memo layer (the newest wins). Each candidate that passes the shape
// tests is charged its Markdown length against `budget` before its digest is checked.
std::vector<CommittedBody> collect_committed_body_texts(std::span<const StepRecord> steps, const Scope& scope,
                                                        const std::map<std::string, std::string>& memo_revisions,
                                                        std::uint64_t& budget);

// Whether one of the named results is a document read of the memo's layer at the proof's `before_revision` whose
// byte count or digest differs from the proof's: the run read another body than the proof says was kept.
bool has_conflicting_body_read(std::span<const std::string> output_names, const std::map<std::string, ScopeVar>& vars,
                               std::string_view memo_id, const application_api_types::BodyPreservationProof& proof,
                               std::string_view layer_name,
                               std::span<const application_api_types::OperationDescriptor> catalogue);

// Whether some element is an object with "kind" "selection" and these "resource_id" and "revision" strings.
bool has_selection_version(std::span<const Json> values, std::string_view selection_id, std::string_view revision);
// Whether some element is a JSON string equal to `text`.
bool json_array_has_string(std::span<const Json> values, std::string_view text);

// Maps and sets keyed by a pair of strings, ordered by the first string, then the second.
using PairKey = std::pair<std::string, std::string>;

template <class V>
const V* find_by_pair_key(const std::map<PairKey, V>& map, std::string_view first, std::string_view second) {
  auto it = map.find(PairKey(first, second));
  return it == map.end() ? nullptr : &it->second;
}
bool contains_pair_key(const std::set<PairKey>& set, std::string_view first, std::string_view second);

// A fact that a lookup confirms: the lookup's name and the text it must map to.
struct ConfirmableFact {
  std::string lookup_name;
  std::string expected;
  Json fact;
  bool operator==(const ConfirmableFact&) const = default;
};
// Takes the map's entries in key order, dropping each, and yields the first whose lookup name maps to its
// expected text in `lookup`; none once the map is empty.
std::optional<ConfirmableFact> next_confirmed_entry(std::map<PairKey, ConfirmableFact>& entries,
                                                    const std::map<std::string, std::string>& lookup);

// ---- Selection wrapper -------------------------------------------------------------------------------------------

// `source` with the text that `target` names (a quote found exactly once, or a UTF-8 range) wrapped as selection
// `selection_id` with `comment` as its comment. A target that does not resolve gives its own refusal; a range
// that cannot be annotated gives the one selection-source validation error.
std::expected<std::string, core::ApiError> annotate_selection_target(std::string_view source,
                                                                     const application_api_types::SelectionTarget& target,
                                                                     std::string_view selection_id,
                                                                     std::optional<std::string_view> comment);

}  // namespace quillet::agent_task::interp
