// The requests and results of the label operations. Tags and categories share these types: the operation alone
// says which kind is meant, never the request. Decoding checks JSON types only; the operations judge names,
// colours, identities and revisions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/write_results.h"
#include "application_api_types/labels/field_update.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One tag or category as the API reports it. Closed.
struct LabelSnapshot {
  std::string label_id;
  std::string revision;  // handed back as `expected_revision` by update and delete
  std::string name;
  std::optional<std::string> color;
  core::json::Size assigned_memo_count;
  std::string assignments_revision;  // the version of the set of memos carrying the label
  bool operator==(const LabelSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const LabelSnapshot*);

// Reads one label.
struct LabelRequest {
  std::string label_id;
  bool operator==(const LabelRequest&) const = default;
};
const core::json::RecordSpec& describe(const LabelRequest*);

struct LabelCreateRequest {
  std::string name;
  std::optional<std::string> color;  // none: no colour
  std::string idempotency_key;
  bool operator==(const LabelCreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const LabelCreateRequest*);

// Renames and/or recolours one label; a colour is removed only by an explicit clear.
struct LabelUpdateRequest {
  std::string label_id;
  std::string expected_revision;
  std::string idempotency_key;
  std::optional<std::string> name;  // none: unchanged
  FieldUpdate color;
  bool operator==(const LabelUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const LabelUpdateRequest*);

// Removes one label with its live assignments; both revisions must be current.
struct LabelDeleteRequest {
  std::string label_id;
  std::string expected_revision;
  std::string expected_assignments_revision;
  std::string idempotency_key;
  bool operator==(const LabelDeleteRequest&) const = default;
};
const core::json::RecordSpec& describe(const LabelDeleteRequest*);

// The result of create and update: the receipt and the label as the transaction left it (left out when none).
struct LabelMutationResult {
  MutationResult receipt;
  std::optional<LabelSnapshot> label;
  bool operator==(const LabelMutationResult&) const = default;
};
const core::json::RecordSpec& describe(const LabelMutationResult*);

struct LabelPage {
  std::vector<LabelSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const LabelPage&) const = default;
};
const core::json::RecordSpec& describe(const LabelPage*);

// Adds, removes or replaces labels of one memo; the list is kept as sent, repeats included.
struct AssignmentRequest {
  std::string memo_id;
  std::string expected_revision;
  std::string idempotency_key;
  std::vector<std::string> label_ids;
  bool operator==(const AssignmentRequest&) const = default;
};
const core::json::RecordSpec& describe(const AssignmentRequest*);

}  // namespace quillet::application_api_types
