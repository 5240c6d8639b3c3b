// Contracts of the two-step memo deletion: a preview computes the complete effect of deleting a set of live
// memo sources with an impact revision, and the commit deletes exactly that set, guarded by the revision observed
// for every source and by the impact revision. The handlers compute, compare and refuse; these records carry the
// values unchanged.
#pragma once

#include <string>
#include <vector>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/write_results.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct OperationDescriptor;

// The catalogue's descriptors of the two steps: `memos.delete_preview`, then `memos.delete_many`.
std::vector<OperationDescriptor> build_memo_deletion_operations();

// What happens to the data related to one source: kept (a memo or draft), pipeline records (a reminder
// source), pipeline records and reports (an agent source).
enum class MemoDeleteRelated { Keep, PipelineRecords, PipelineRecordsAndReports };
const core::json::UnitEnumSpec& describe(const MemoDeleteRelated*);

struct MemoDeleteSource {
  std::string memo_id;
  MemoDeleteRelated related = MemoDeleteRelated::Keep;
  bool operator==(const MemoDeleteSource&) const = default;
};
const core::json::RecordSpec& describe(const MemoDeleteSource*);

// `memos.delete_preview`.
struct MemoDeletePreviewRequest {
  std::vector<MemoDeleteSource> sources;
  bool operator==(const MemoDeletePreviewRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoDeletePreviewRequest*);

struct MemoDeleteObservedSource {
  MemoSnapshot memo;  // its id and revision are what the commit sends back
  MemoDeleteRelated related = MemoDeleteRelated::Keep;
  bool operator==(const MemoDeleteObservedSource&) const = default;
};
const core::json::RecordSpec& describe(const MemoDeleteObservedSource*);

// The answer of `memos.delete_preview`, valid until anything changes.
struct MemoDeleteImpact {
  std::vector<MemoDeleteObservedSource> sources;
  std::string impact_revision;
  std::vector<ResourceVersion> affected_resources;
  std::vector<std::string> deleted_memo_ids;
  std::vector<std::string> deleted_report_ids;
  std::vector<std::string> retained_report_ids;
  std::vector<std::string> retained_pipeline_memo_ids;
  std::vector<std::string> removed_plan_ids;
  std::vector<std::string> blocked_memo_ids;
  bool operator==(const MemoDeleteImpact&) const = default;
};
const core::json::RecordSpec& describe(const MemoDeleteImpact*);

struct MemoDeleteSourcePrecondition {
  std::string memo_id;
  std::string expected_revision;
  MemoDeleteRelated related = MemoDeleteRelated::Keep;
  bool operator==(const MemoDeleteSourcePrecondition&) const = default;
};
const core::json::RecordSpec& describe(const MemoDeleteSourcePrecondition*);

// `memos.delete_many`: the previewed set, one entry per observed source.
struct MemoDeleteManyRequest {
  std::vector<MemoDeleteSourcePrecondition> sources;
  std::string expected_impact_revision;
  std::string idempotency_key;
  bool operator==(const MemoDeleteManyRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoDeleteManyRequest*);

// The write receipt's members at the top level, then what was deleted, retained and removed.
struct MemoDeleteManyResult {
  MutationResult receipt;
  std::vector<std::string> deleted_memo_ids;
  std::vector<std::string> deleted_report_ids;
  std::vector<std::string> retained_report_ids;
  std::vector<std::string> retained_pipeline_memo_ids;
  std::vector<std::string> removed_plan_ids;
  bool operator==(const MemoDeleteManyResult&) const = default;
};
const core::json::RecordSpec& describe(const MemoDeleteManyResult*);

}  // namespace quillet::application_api_types
