#include "memo_search/memo_rows.h"

#include <fmt/format.h>

#include <limits>
#include <string>

#include "core/error.h"
#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "memos/column_errors.h"

namespace quillet::memo_search {

namespace {

using core::Result;
using core::Statement;

constexpr std::string_view kTarget = "quillet::memos::storage";

constexpr const char* kColumnNames[] = {
    "id",        "content",   "title",           "created_at",        "config_json",   "is_fast_record",
    "source_type", "pipeline_session_id", "is_viewed", "is_pinned", "audio_file_path", "memo_completed_at",
    "error_message", "custom_action_text"};

core::Error column_error(int column, std::string_view what) {
  return core::Error(fmt::format("{} at index: {}, name: {}", what, column, kColumnNames[column]));
}

Result<std::string> text(const Statement& st, int column) {
  const core::ColumnType type = st.column_type(column);
  if (type != core::ColumnType::text)
    return core::fail(memos::invalid_column_type(type, column, kColumnNames[column]));
  std::string value = st.column_text(column);
  if (!core::is_valid_utf8(value)) return core::fail(column_error(column, "Invalid UTF-8 text"));
  return value;
}

Result<std::optional<std::string>> optional_text(const Statement& st, int column) {
  if (st.is_null(column)) return std::optional<std::string>();
  return text(st, column);
}

Result<bool> flag(const Statement& st, int column) {
  const core::ColumnType type = st.column_type(column);
  if (type != core::ColumnType::integer)
    return core::fail(memos::invalid_column_type(type, column, kColumnNames[column]));
  const std::int64_t value = st.column_int64(column);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return core::fail(column_error(column, fmt::format("Integer {} out of range", value)));
  return value != 0;
}

Result<documents::MemoRow> read_row(const Statement& st) {
  documents::MemoRow row;
  row.id = QUILLET_TRY(text(st, 0));
  row.content = QUILLET_TRY(text(st, 1));
  row.title = QUILLET_TRY(text(st, 2));
  row.created_at = QUILLET_TRY(text(st, 3));
  row.config_json = QUILLET_TRY(text(st, 4));
  row.is_fast_record = QUILLET_TRY(flag(st, 5));
  row.source_type = QUILLET_TRY(optional_text(st, 6));
  row.pipeline_session_id = QUILLET_TRY(optional_text(st, 7));
  row.is_viewed = QUILLET_TRY(flag(st, 8));
  row.is_pinned = QUILLET_TRY(flag(st, 9));
  row.audio_file_path = QUILLET_TRY(optional_text(st, 10));
  row.memo_completed_at = QUILLET_TRY(optional_text(st, 11));
  row.error_message = QUILLET_TRY(optional_text(st, 12));
  row.custom_action_text = QUILLET_TRY(text(st, 13));
  return row;
}

}  // namespace

std::optional<documents::MemoRow> next_memo_row(Statement& st) {
  for (;;) {
    auto step = st.step();
    if (!step) {
      QUILLET_LOG_ERROR(kTarget, "[Memos] Error parsing memo row: {}", step.error().full_text());
      return std::nullopt;
    }
    if (*step == core::Step::done) return std::nullopt;
    auto row = read_row(st);
    if (row) return std::move(*row);
    QUILLET_LOG_ERROR(kTarget, "[Memos] Error parsing memo row: {}", row.error().full_text());
  }
}

}  // namespace quillet::memo_search
