// The requests and results of the reads around a memo: resolving one inline reference to what it names now,
// paging the references in a memo layer or made to the memo, and the memo's containing folder with its ordered
// siblings. Decoding checks shapes only: parsing references, page sizes and cursors are the operations'.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/folders/folder_records.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/references/reference_records.h"
#include "application_api_types/shared/reference_tokens.h"
#include "application_api_types/shared/shared_records.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// references.resolve. Closed; the reference text is any string here.
struct ReferenceRequest {
  std::string reference;
  bool operator==(const ReferenceRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReferenceRequest*);

// What a reference names now: its live title, kind, owner memo and navigation identity, with the plan or report
// it names where it names one. Open.
struct ResolvedReference {
  std::string reference;
  ReferenceTarget target;
  MemoSnapshot memo;
  std::string title;
  std::string kind;  // set by the operation
  std::optional<PlanSnapshot> plan;
  std::optional<ReportSnapshot> report;
  bool operator==(const ResolvedReference&) const = default;
};
const core::json::RecordSpec& describe(const ResolvedReference*);

// references.list. Closed.
struct ReferenceListRequest {
  std::string memo_id;
  ReferenceDirection direction = ReferenceDirection::Outgoing;
  TextLayer text_layer = TextLayer::Source;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const ReferenceListRequest&) const = default;
};
const core::json::RecordSpec& describe(const ReferenceListRequest*);

// One page of references; each occurrence's range refers to its owner's revision. Open.
struct ReferencePage {
  MemoSnapshot memo;
  std::vector<ReferenceOccurrence> items;
  std::optional<std::string> next_cursor;  // none on the last page
  bool operator==(const ReferencePage&) const = default;
};
const core::json::RecordSpec& describe(const ReferencePage*);

// memos.neighbors. Closed.
struct MemoNeighborsRequest {
  std::string memo_id;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const MemoNeighborsRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoNeighborsRequest*);

// The folder that actually holds the memo and one page of its ordered children. Open.
struct MemoNeighbors {
  MemoSnapshot memo;
  FolderSnapshot parent;
  std::vector<FolderChild> items;
  std::optional<std::string> next_cursor;  // none on the last page
  bool operator==(const MemoNeighbors&) const = default;
};
const core::json::RecordSpec& describe(const MemoNeighbors*);

}  // namespace quillet::application_api_types
