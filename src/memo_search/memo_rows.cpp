#include "memo_search/memo_rows.h"

#include "core/error.h"
#include "core/log.h"
#include "core/sqlite.h"

namespace quillet::memo_search {

namespace {

constexpr std::string_view kTarget = "quillet::memos::storage";

}  // namespace

std::optional<documents::MemoRow> next_memo_row(core::Statement& st) {
  for (;;) {
    auto step = st.step();
    if (!step) {
      QUILLET_LOG_ERROR(kTarget, "[Memos] Error parsing memo row: {}", step.error().full_text());
      return std::nullopt;
    }
    if (*step == core::Step::done) return std::nullopt;
    auto row = documents::read_memo_row(st);
    if (row) return std::move(*row);
    QUILLET_LOG_ERROR(kTarget, "[Memos] Error parsing memo row: {}", row.error().full_text());
  }
}

}  // namespace quillet::memo_search
