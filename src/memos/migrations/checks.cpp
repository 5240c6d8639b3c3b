#include "memos/migrations/checks.h"

#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "core/sqlite.h"

namespace quillet::memos {

namespace {

core::Result<bool> ask_exists(core::Connection& c, std::string_view sql, std::string_view parameter = {}) {
  auto st = QUILLET_TRY(c.prepare(sql));
  if (st.parameter_count() > 0) QUILLET_TRY(st.bind_all(parameter));
  auto found = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.column_int64(0) != 0; }));
  return found.value_or(false);
}

}  // namespace

core::Result<bool> table_exists(core::Connection& c, std::string_view name) {
  return ask_exists(c, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)", name);
}

core::Result<bool> column_exists(core::Connection& c, std::string_view table, std::string_view column) {
  auto st = QUILLET_TRY(c.prepare(fmt::format("PRAGMA table_info({})", table)));
  bool found = false;
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
    if (row.column_text(1) == column) found = true;
  }));
  return found;
}

core::Result<void> add_column_if_missing(core::Connection& c, std::string_view table, std::string_view column,
                                         std::string_view definition) {
  if (QUILLET_TRY(column_exists(c, table, column))) return {};
  return c.execute(fmt::format("ALTER TABLE {} ADD COLUMN {} {}", table, column, definition));
}

core::Result<bool> has_memo_local_state(core::Connection& c) {
  return ask_exists(c, "SELECT EXISTS(SELECT 1 FROM main.sqlite_master WHERE name='memo_local_state')");
}

core::Result<bool> has_legacy_objects(core::Connection& c) {
  return ask_exists(c,
                    "SELECT EXISTS(SELECT 1 FROM main.sqlite_master WHERE name IN ('memos','notes','schema_version'))");
}

core::Result<bool> has_v14_baseline(core::Connection& c) {
  for (std::string_view table : {"memos", "memo_due_alerts", "memo_recurrence", "memo_completions"}) {
    if (!QUILLET_TRY(table_exists(c, table))) return false;
  }
  for (std::string_view column : {"due_date", "assign_to_ai"}) {
    if (!QUILLET_TRY(column_exists(c, "memos", column))) return false;
  }
  return true;
}

core::Result<bool> has_user_tables(core::Connection& c) {
  return ask_exists(c,
                    "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                    "AND name != 'schema_version')");
}

void print_progress(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace quillet::memos
