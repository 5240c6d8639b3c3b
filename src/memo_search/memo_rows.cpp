#include "memo_search/memo_rows.h"

#include <optional>

#include "core/error.h"
#include "core/log.h"
#include "core/sqlite.h"

namespace quillet::memo_search {

namespace {

using core::Result;
using core::Statement;

constexpr std::string_view kTarget = "quillet::memos::storage";

using Text = core::Utf8Text;
using OptionalText = std::optional<core::Utf8Text>;

Result<bool> flag(const Statement& st, int column) { return QUILLET_TRY(st.read<std::int32_t>(column)) != 0; }

Result<documents::MemoRow> read_row(const Statement& st) {
  documents::MemoRow row;
  row.id = QUILLET_TRY(st.read<Text>(0));
  row.content = QUILLET_TRY(st.read<Text>(1));
  row.title = QUILLET_TRY(st.read<Text>(2));
  row.created_at = QUILLET_TRY(st.read<Text>(3));
  row.config_json = QUILLET_TRY(st.read<Text>(4));
  row.is_fast_record = QUILLET_TRY(flag(st, 5));
  row.source_type = QUILLET_TRY(st.read<OptionalText>(6));
  row.pipeline_session_id = QUILLET_TRY(st.read<OptionalText>(7));
  row.is_viewed = QUILLET_TRY(flag(st, 8));
  row.is_pinned = QUILLET_TRY(flag(st, 9));
  row.audio_file_path = QUILLET_TRY(st.read<OptionalText>(10));
  row.memo_completed_at = QUILLET_TRY(st.read<OptionalText>(11));
  row.error_message = QUILLET_TRY(st.read<OptionalText>(12));
  row.custom_action_text = QUILLET_TRY(st.read<Text>(13));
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
