#include "documents/memo_loading.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "core/sqlite.h"
#include "documents/checksum_encoding.h"

namespace quillet::documents {

namespace {

// A column that must hold text; NULL or a value of another type fails like the database's own type check.
core::Result<std::string> text_column(const core::Statement& row, int column) {
  if (row.column_type(column) != core::ColumnType::text) {
    return core::fail(core::Error(fmt::format("Invalid column type at index {}", column)));
  }
  return row.column_text(column);
}

std::optional<std::string> optional_text(const core::Statement& row, int column) {
  if (row.is_null(column)) return std::nullopt;
  return row.column_text(column);
}

}  // namespace

core::Result<std::optional<MemoRecord>> load_memo_by_id(core::Connection& db, std::string_view memo_id) {
  core::Statement st = QUILLET_TRY(db.prepare(
      "SELECT id, content, title, created_at, COALESCE(source_text, ''), COALESCE(processed_text, ''), "
      "COALESCE(last_text_layer, 'source'), COALESCE(config_json, '{}') as config_json, "
      "COALESCE(is_fast_record, 0) != 0 as is_fast_record, source_type, pipeline_session_id, "
      "COALESCE(is_viewed, 0) != 0 as is_viewed, COALESCE(is_pinned, 0) != 0 as is_pinned, audio_file_path, "
      "memo_completed_at, error_message, custom_action_text FROM memos WHERE id = ?"));
  QUILLET_TRY(st.bind_all(memo_id));
  if (QUILLET_TRY(st.step()) == core::Step::done) return std::nullopt;
  MemoRecord memo;
  memo.id = QUILLET_TRY(text_column(st, 0));
  memo.content = QUILLET_TRY(text_column(st, 1));
  memo.title = QUILLET_TRY(text_column(st, 2));
  memo.created_at = QUILLET_TRY(text_column(st, 3));
  memo.source_text = QUILLET_TRY(text_column(st, 4));
  memo.processed_text = QUILLET_TRY(text_column(st, 5));
  memo.last_text_layer = QUILLET_TRY(text_column(st, 6));
  memo.config_json = QUILLET_TRY(text_column(st, 7));
  memo.is_fast_record = st.column_int64(8) != 0;
  memo.source_type = optional_text(st, 9);
  memo.pipeline_session_id = optional_text(st, 10);
  memo.is_viewed = st.column_int64(11) != 0;
  memo.is_pinned = st.column_int64(12) != 0;
  memo.audio_file_path = optional_text(st, 13);
  memo.memo_completed_at = optional_text(st, 14);
  memo.error_message = optional_text(st, 15);
  memo.custom_action_text = QUILLET_TRY(text_column(st, 16));
  return memo;
}

core::Result<std::string> document_stable_checksum(const Document& document) {
  Document copy = document;
  nlohmann::json& metadata = copy.metadata;
  if (metadata.is_object()) {
    metadata.erase("settings_modified_at");
    metadata.erase("notifications");
    if (nlohmann::json& memo = metadata["memo"]; memo.is_object()) memo.erase("last_edited_at");
    if (copy.kind == "folder") metadata.erase("updated_at");
    if (nlohmann::json& placement = metadata["placement"]; placement.is_object()) placement.erase("position");
  }
  return compute_document_checksum(copy);
}

}  // namespace quillet::documents
