// The result of comparing versions of one document side by side: the version shown as local, the others, the
// review snapshot of the conflict they belong to, and its compact JSON form for the front end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/conflicts/conflicts.h"
#include "documents/comparison/comparison_side.h"

namespace quillet::documents {

struct DocumentComparison {
  std::vector<ComparisonSide> remote;
  std::string connection;  // "editing" for an editing conflict, empty for a previous version
  std::optional<application_api_types::ConflictSnapshot> review;
  std::optional<ComparisonSide> local;
  bool stale = false;
};

// One side as a compact JSON object: "missing" (only when true), "context" {"documents", "issues"}, "path",
// "text", "metadata" (null when absent), "verified", "truncated", "version", "mergeable".
std::string write_comparison_side_json(const ComparisonSide& side);

// The comparison as compact JSON: "review" (only when present: conflict_id, revision, source, kind, owner, title,
// local_available, available_choices, variants, base_variant_id, automatic_merge_available, related_deletions;
// a variant's "missing" only when true), "local" (or null), "remote", "connection", "stale".
std::string write_document_comparison_json(const DocumentComparison& comparison);

}  // namespace quillet::documents
