#include "memos/migrations/later_steps.h"

#include <fmt/format.h>

#include "core/sqlite.h"
#include "memos/groups/group_tree_store.h"
#include "memos/migrations/checks.h"
#include "memos/migrations/driver.h"

namespace quillet::memos {

using core::Connection;
using core::Result;

Result<void> migrate_group_and_connection_tables(Connection& c) {
  auto tx = QUILLET_TRY(core::Transaction::begin(c, core::BeginMode::deferred));
  if (QUILLET_TRY(table_exists(c, "groups"))) QUILLET_TRY(c.execute("ALTER TABLE groups RENAME TO memo_groups;"));
  if (QUILLET_TRY(table_exists(c, "memo_selection_links"))) {
    QUILLET_TRY(c.execute(
        "ALTER TABLE memo_selection_links RENAME TO memo_selection_connections; "
        "DROP INDEX IF EXISTS idx_memo_selection_links_b;"));
  }
  QUILLET_TRY(c.execute(R"sql(
CREATE TABLE IF NOT EXISTS memo_connections (
  memo_a_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  memo_b_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  PRIMARY KEY (memo_a_id, memo_b_id),
  CHECK (memo_a_id < memo_b_id)
);
CREATE INDEX IF NOT EXISTS idx_memo_connections_b ON memo_connections(memo_b_id);
CREATE INDEX IF NOT EXISTS idx_memo_selection_connections_b ON memo_selection_connections(selection_b_id);
)sql"));
  QUILLET_TRY(reconcile_group_contents(c));
  return tx.commit();
}

Result<void> add_memo_custom_action_columns(Connection& c) {
  if (!QUILLET_TRY(table_exists(c, "memos"))) return {};
  QUILLET_TRY(add_column_if_missing(c, "memos", "custom_action_text", "TEXT NOT NULL DEFAULT ''"));
  return add_column_if_missing(c, "memos", "use_custom_action_text", "INTEGER NOT NULL DEFAULT 0");
}

Result<void> migrate_plan_custom_action_text(Connection& c) {
  if (QUILLET_TRY(table_exists(c, "memo_plans")))
    QUILLET_TRY(add_column_if_missing(c, "memo_plans", "custom_action_text", "TEXT NOT NULL DEFAULT ''"));
  if (QUILLET_TRY(table_exists(c, "memos")) && QUILLET_TRY(column_exists(c, "memos", "use_custom_action_text")))
    QUILLET_TRY(c.execute("ALTER TABLE memos DROP COLUMN use_custom_action_text"));
  return {};
}

Result<void> normalize_recurrence_end_dates(Connection& c) {
  if (!QUILLET_TRY(table_exists(c, "memo_plan_recurrence"))) return {};
  return c.execute(
      "UPDATE memo_plan_recurrence SET end_date = SUBSTR(TRIM(end_date), 1, 10) WHERE end_date IS NOT NULL "
      "AND LENGTH(TRIM(end_date)) > 10 AND SUBSTR(TRIM(end_date), 5, 1) = '-' AND SUBSTR(TRIM(end_date), 8, 1) = '-'");
}

Result<void> execute_with_schema_version(Connection& c, std::string_view sql) {
  auto st = QUILLET_TRY(c.prepare(sql));
  if (st.parameter_count() != 1) {
    return core::fail(
        fmt::format("Wrong number of parameters passed to query. Got 1, needed {}", st.parameter_count()));
  }
  QUILLET_TRY(st.bind_all(kLegacySchemaVersion));
  QUILLET_TRY(st.step());
  return {};
}

}  // namespace quillet::memos
