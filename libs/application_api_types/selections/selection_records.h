// Selections as the API reports them: one selection, a page of them, the result of every selection and comment
// mutation, and the two lookup requests of the selection and comment reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/write_results.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/selections/selection_anchors.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One selection, read with its owner memo's `revision`. Open.
struct SelectionSnapshot {
  std::string memo_id;
  std::string selection_id;
  std::string revision;
  TextLayer text_layer = TextLayer::Source;
  std::string selected_text;
  std::vector<SourceSpan> source_spans;
  std::string offset_encoding;  // "utf8_bytes" in the records the application writes
  std::optional<std::string> comment;  // legacy preview of the last message
  std::vector<CommentMessage> messages;
  std::vector<std::string> plan_ids;
  std::vector<SelectionLinkTarget> links;
  bool operator==(const SelectionSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const SelectionSnapshot*);

// Open.
struct SelectionPage {
  std::vector<SelectionSnapshot> items;
  std::optional<std::string> next_cursor;  // none on the last page
  bool operator==(const SelectionPage&) const = default;
};
const core::json::RecordSpec& describe(const SelectionPage*);

// The page size is bounded by the list operation, not here.
struct SelectionPageRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const SelectionPageRequest&) const = default;
};
const core::json::RecordSpec& describe(const SelectionPageRequest*);

struct SelectionRequest {
  std::string memo_id;
  std::string selection_id;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const SelectionRequest&) const = default;
};
const core::json::RecordSpec& describe(const SelectionRequest*);

// The memo write's result and what the mutation left; stored receipts of earlier writes may lack the four.
struct SelectionMutationResult {
  MutationResult receipt;
  std::optional<ExactEditCommitProof> annotation_proof;
  std::optional<SelectionSnapshot> selection;  // none when the selection was unwrapped
  std::optional<PlanSnapshot> plan;
  std::optional<CommentMessage> message;
  bool operator==(const SelectionMutationResult&) const = default;
};
const core::json::RecordSpec& describe(const SelectionMutationResult*);

}  // namespace quillet::application_api_types
