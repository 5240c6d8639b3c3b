// Reading one memo row, and the stable checksum behind a memo's revision.
//
// So far the memo record holds the memo row's own columns; its tags, categories and plans are not loaded yet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

struct MemoRecord {
  std::string id;
  std::string content;
  std::string title;
  std::string created_at;
  std::string source_text;           // empty when NULL
  std::string processed_text;        // empty when NULL
  std::string last_text_layer;       // "source" when NULL
  std::string config_json;           // "{}" when NULL, kept unparsed
  bool is_fast_record = false;
  std::optional<std::string> source_type;
  std::optional<std::string> pipeline_session_id;
  bool is_viewed = false;
  bool is_pinned = false;
  std::optional<std::string> audio_file_path;
  std::optional<std::string> memo_completed_at;
  std::optional<std::string> error_message;
  std::string custom_action_text;
  std::optional<std::string> document_revision;  // left absent by load_memo_by_id
};

// The memo with this id, or none when no row has it. A column that cannot be read as its type fails the load
// with the database's error.
core::Result<std::optional<MemoRecord>> load_memo_by_id(core::Connection& db, std::string_view memo_id);

// The checksum of a copy of `document` without its volatile metadata: "settings_modified_at", "notifications",
// "memo"."last_edited_at", "placement"."position" and, for a folder, "updated_at". A missing "memo" or
// "placement" member is digested as null. Two projections of an unchanged memo give the same text; a memo's
// revision is "doc:" followed by it.
core::Result<std::string> document_stable_checksum(const Document& document);

}  // namespace quillet::documents
