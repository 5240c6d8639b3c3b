// How the application API shows one memo and a page of memos: identity, revision, labels, placement, what the
// caller may do with the memo now, and a ready-made call that reads its text. A snapshot carries no body text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/shared_folders/shared_memo_placement.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A live review draft or a saved memo.
enum class Lifecycle { Draft, Saved };
const core::json::UnitEnumSpec& describe(const Lifecycle*);

struct ObjectCapabilities {
  bool can_edit = false;
  bool can_create_reminder = false;    // false for a review draft
  bool can_create_agent_plan = false;  // false for a review draft
  bool can_select_text_layer = false;  // true only for a live review draft that offers both layers
  bool operator==(const ObjectCapabilities&) const = default;
};
const core::json::RecordSpec& describe(const ObjectCapabilities*);

// The request that names one text layer of one memo (`documents.read`).
struct DocumentRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const DocumentRequest&) const = default;
};
const core::json::RecordSpec& describe(const DocumentRequest*);

// Which read to issue for a memo's saved text; it grants nothing.
struct MemoDocumentRead {
  std::string operation;
  std::string tool_name;
  DocumentRequest arguments;
  bool operator==(const MemoDocumentRead&) const = default;
};
const core::json::RecordSpec& describe(const MemoDocumentRead*);

// The read call of a memo's saved source text: documents.read under its catalogue tool name, with arguments that
// documents.read takes unchanged.
MemoDocumentRead saved_document_read(std::string memo_id);

struct MemoSnapshot {
  std::string memo_id;
  std::string revision;
  std::string title;
  std::string source;
  Lifecycle lifecycle = Lifecycle::Saved;
  std::string created_at;
  std::optional<std::string> expires_at;
  bool pinned = false;
  std::vector<std::string> tag_ids;
  std::vector<std::string> category_ids;
  std::optional<std::string> parent_folder_id;
  std::optional<std::string> draft_destination_folder_id;
  std::optional<SharedMemoPlacement> shared_folder_placement;  // left out when written as none
  ObjectCapabilities capabilities;
  std::optional<MemoDocumentRead> read_document;  // left out when written as none
  bool operator==(const MemoSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const MemoSnapshot*);

// One page of memos; `next_cursor` is none after the last page.
struct MemoPage {
  std::vector<MemoSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const MemoPage&) const = default;
};
const core::json::RecordSpec& describe(const MemoPage*);

}  // namespace quillet::application_api_types
