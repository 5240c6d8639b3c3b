#include "memos/migrations/one_to_many_plans.h"

#include <string_view>

#include <fmt/format.h>

#include "core/sqlite.h"
#include "memos/migrations/checks.h"

namespace quillet::memos {

namespace {

using core::Connection;
using core::Result;

constexpr std::string_view kCreatePlanTables = R"sql(
CREATE TABLE memo_plans_v34 (
  id TEXT PRIMARY KEY,
  owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  target TEXT NOT NULL CHECK (target IN ('memo', 'selection')),
  kind TEXT NOT NULL CHECK (kind IN ('reminder', 'agent')),
  due_date TEXT,
  sub_memo_markdown TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  CHECK ((target = 'memo' AND sub_memo_markdown IS NULL) OR (target = 'selection' AND sub_memo_markdown IS NOT NULL))
);
CREATE TABLE memo_plan_alerts_v34 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT NOT NULL REFERENCES memo_plans_v34(id) ON DELETE CASCADE,
  minutes_before INTEGER NOT NULL
);
CREATE TABLE memo_plan_recurrence_v34 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT UNIQUE NOT NULL REFERENCES memo_plans_v34(id) ON DELETE CASCADE,
  recurrence_type TEXT NOT NULL,
  interval_value INTEGER NOT NULL DEFAULT 1,
  custom_unit TEXT,
  end_date TEXT,
  max_occurrences INTEGER
);
CREATE TABLE memo_plan_completions_v34 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT NOT NULL REFERENCES memo_plans_v34(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL,
  completed_at TEXT NOT NULL,
  UNIQUE (plan_id, instance_date)
);
CREATE TABLE memo_plan_instance_opens_v34 (
  plan_id TEXT NOT NULL REFERENCES memo_plans_v34(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL,
  last_opened_at TEXT NOT NULL,
  PRIMARY KEY (plan_id, instance_date)
);
)sql";

constexpr std::string_view kMakePlans = R"sql(
INSERT INTO memo_plans_v34 (id, owner_memo_id, target, kind, due_date, sub_memo_markdown, created_at, updated_at)
SELECT 'plan_main_' || id, id, 'memo',
       CASE WHEN COALESCE(assign_to_ai, 0) != 0 THEN 'agent' ELSE 'reminder' END,
       due_date, NULL, created_at, COALESCE(last_edited_at, created_at)
FROM memos
WHERE due_date IS NOT NULL
   OR COALESCE(assign_to_ai, 0) != 0
   OR EXISTS (SELECT 1 FROM memo_due_alerts a WHERE a.memo_id = memos.id)
   OR EXISTS (SELECT 1 FROM memo_recurrence r WHERE r.memo_id = memos.id)
   OR EXISTS (SELECT 1 FROM memo_completions c WHERE c.memo_id = memos.id)
   OR EXISTS (SELECT 1 FROM memo_instance_opens io WHERE io.memo_id = memos.id)
)sql";

// Each side row joins its new plan, so rows of memos that no longer exist are left behind.
constexpr std::string_view kCopySideTables = R"sql(
INSERT INTO memo_plan_alerts_v34 (id, plan_id, minutes_before)
SELECT a.id, p.id, a.minutes_before FROM memo_due_alerts a JOIN memo_plans_v34 p ON p.id = 'plan_main_' || a.memo_id;
INSERT INTO memo_plan_recurrence_v34 (id, plan_id, recurrence_type, interval_value, custom_unit, end_date, max_occurrences)
SELECT r.id, p.id, r.recurrence_type, r.interval_value, r.custom_unit, r.end_date, r.max_occurrences
FROM memo_recurrence r JOIN memo_plans_v34 p ON p.id = 'plan_main_' || r.memo_id;
INSERT INTO memo_plan_completions_v34 (id, plan_id, instance_date, completed_at)
SELECT c.id, p.id, c.instance_date, c.completed_at FROM memo_completions c JOIN memo_plans_v34 p ON p.id = 'plan_main_' || c.memo_id;
INSERT INTO memo_plan_instance_opens_v34 (plan_id, instance_date, last_opened_at)
SELECT p.id, io.instance_date, io.last_opened_at FROM memo_instance_opens io JOIN memo_plans_v34 p ON p.id = 'plan_main_' || io.memo_id;
)sql";

constexpr std::string_view kFinishPlanTables = R"sql(
DROP INDEX IF EXISTS idx_memos_due_date;
DROP TABLE memo_due_alerts;
DROP TABLE memo_recurrence;
DROP TABLE memo_completions;
DROP TABLE memo_instance_opens;
ALTER TABLE memo_plans_v34 RENAME TO memo_plans;
ALTER TABLE memo_plan_alerts_v34 RENAME TO memo_plan_alerts;
ALTER TABLE memo_plan_recurrence_v34 RENAME TO memo_plan_recurrence;
ALTER TABLE memo_plan_completions_v34 RENAME TO memo_plan_completions;
ALTER TABLE memo_plan_instance_opens_v34 RENAME TO memo_plan_instance_opens;
CREATE INDEX idx_memo_plans_owner ON memo_plans(owner_memo_id);
CREATE INDEX idx_memo_plans_due ON memo_plans(due_date);
CREATE INDEX idx_memo_plans_owner_target ON memo_plans(owner_memo_id, target);
CREATE INDEX idx_memo_plan_alerts_plan ON memo_plan_alerts(plan_id);
CREATE INDEX idx_memo_plan_recurrence_plan ON memo_plan_recurrence(plan_id);
CREATE INDEX idx_memo_plan_completions_plan ON memo_plan_completions(plan_id);
CREATE INDEX idx_memo_plan_completions_at ON memo_plan_completions(completed_at);
CREATE INDEX idx_memo_plan_instance_opens_at ON memo_plan_instance_opens(last_opened_at DESC);
ALTER TABLE memos DROP COLUMN due_date;
ALTER TABLE memos DROP COLUMN assign_to_ai;
)sql";

Result<bool> has_plan_remnants(Connection& c) {
  for (std::string_view column : {"due_date", "assign_to_ai"}) {
    if (QUILLET_TRY(column_exists(c, "memos", column))) return true;
  }
  for (std::string_view table : {"memo_due_alerts", "memo_recurrence", "memo_completions", "memo_instance_opens"}) {
    if (QUILLET_TRY(table_exists(c, table))) return true;
  }
  return false;
}

}  // namespace

Result<void> migrate_one_to_many_plans(Connection& c) {
  if (QUILLET_TRY(table_exists(c, "memo_plans")) && !QUILLET_TRY(has_plan_remnants(c))) return {};
  print_progress("[Memos] Migrating schema v33\u2192v34: one-to-many memo plans");
  auto tx = QUILLET_TRY(core::Transaction::begin(c, core::BeginMode::deferred));
  QUILLET_TRY(c.execute(std::string(kCreatePlanTables)));
  QUILLET_TRY(c.execute(std::string(kMakePlans)));
  QUILLET_TRY(c.execute(std::string(kCopySideTables)));
  if (QUILLET_TRY(table_exists(c, "agent_reports"))) {
    QUILLET_TRY(add_column_if_missing(c, "agent_reports", "plan_id",
                                      "TEXT REFERENCES memo_plans_v34(id) ON DELETE SET NULL"));
    QUILLET_TRY(c.execute(
        "UPDATE agent_reports SET plan_id = 'plan_main_' || memo_id WHERE memo_id IS NOT NULL AND EXISTS "
        "(SELECT 1 FROM memo_plans_v34 p WHERE p.id = 'plan_main_' || agent_reports.memo_id)"));
  }
  if (QUILLET_TRY(table_exists(c, "panel_notifications"))) {
    QUILLET_TRY(add_column_if_missing(c, "panel_notifications", "plan_id",
                                      "TEXT REFERENCES memo_plans_v34(id) ON DELETE CASCADE"));
    QUILLET_TRY(c.execute(
        "UPDATE panel_notifications SET plan_id = 'plan_main_' || memo_id WHERE EXISTS "
        "(SELECT 1 FROM memo_plans_v34 p WHERE p.id = 'plan_main_' || panel_notifications.memo_id)"));
  }
  QUILLET_TRY(c.execute(std::string(kFinishPlanTables)));
  return tx.commit();
}

Result<std::int64_t> count_unmatched_instance_opens(Connection& c) {
  auto st = QUILLET_TRY(c.prepare(
      "SELECT COUNT(*) FROM memo_instance_opens io LEFT JOIN memo_plans p ON p.id = 'plan_main_' || io.memo_id "
      "AND p.owner_memo_id = io.memo_id WHERE p.id IS NULL"));
  auto count = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.column_int64(0); }));
  return count.value_or(0);
}

Result<void> repair_partial_v34_instance_opens(Connection& c) {
  if (QUILLET_TRY(table_exists(c, "memo_plan_instance_opens"))) return {};
  if (!QUILLET_TRY(table_exists(c, "memo_instance_opens"))) return {};
  for (std::string_view table : {"memo_plans", "memo_plan_alerts", "memo_plan_recurrence", "memo_plan_completions"}) {
    if (!QUILLET_TRY(table_exists(c, table))) return {};
  }
  for (std::string_view table : {"memo_due_alerts", "memo_recurrence", "memo_completions"}) {
    if (QUILLET_TRY(table_exists(c, table))) return {};
  }
  for (std::string_view column : {"due_date", "assign_to_ai"}) {
    if (QUILLET_TRY(column_exists(c, "memos", column))) return {};
  }

  const std::int64_t unmatched = QUILLET_TRY(count_unmatched_instance_opens(c));
  if (unmatched != 0) {
    return core::fail(fmt::format(
        "Refusing to repair partial v34 schema: {} instance-open rows have no matching memo plan", unmatched));
  }
  print_progress("[Memos] Repairing partial schema v34: plan instance opens");
  auto tx = QUILLET_TRY(core::Transaction::begin(c, core::BeginMode::deferred));
  QUILLET_TRY(c.execute(R"sql(
CREATE TABLE memo_plan_instance_opens (
  plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL,
  last_opened_at TEXT NOT NULL,
  PRIMARY KEY (plan_id, instance_date)
);
INSERT INTO memo_plan_instance_opens (plan_id, instance_date, last_opened_at)
SELECT 'plan_main_' || memo_id, instance_date, last_opened_at FROM memo_instance_opens;
DROP TABLE memo_instance_opens;
CREATE INDEX idx_memo_plan_instance_opens_at ON memo_plan_instance_opens(last_opened_at DESC);
)sql"));
  return tx.commit();
}

}  // namespace quillet::memos
