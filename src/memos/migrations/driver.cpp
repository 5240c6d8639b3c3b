#include "memos/migrations/driver.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/sqlite.h"
#include "db/db.h"
#include "memos/migrations/checks.h"
#include "memos/migrations/early_steps.h"
#include "memos/migrations/group_tree.h"
#include "memos/migrations/later_steps.h"
#include "memos/migrations/one_to_many_plans.h"
#include "memos/migrations/persistent_selections.h"
#include "memos/migrations/schema.h"

namespace quillet::memos {

namespace {

using core::Connection;
using core::Result;

std::mutex g_services_mutex;
MigrationServices g_services;

constexpr std::string_view kLinkPreferences = R"sql(
CREATE TABLE IF NOT EXISTS memo_link_preferences (
  memo_id TEXT PRIMARY KEY REFERENCES memos(id) ON DELETE CASCADE,
  show_as_single INTEGER NOT NULL DEFAULT 0,
  custom_name TEXT,
  sort_position INTEGER
);
CREATE INDEX IF NOT EXISTS idx_memo_link_preferences_sort ON memo_link_preferences(sort_position);
)sql";

// The agent_reports table in its short form, for a legacy database that never had one; and the indexes over
// the stored task context.
constexpr std::string_view kAgentReportsFallback = R"sql(
CREATE TABLE IF NOT EXISTS agent_reports (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  is_deferred INTEGER NOT NULL DEFAULT 0,
  is_viewed INTEGER NOT NULL DEFAULT 0,
  error_message TEXT,
  user_request TEXT,
  memo_id TEXT,
  plan_id TEXT,
  instance_date TEXT,
  context_json TEXT,
  messages TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX IF NOT EXISTS idx_agent_reports_execution ON agent_reports(id,
  CASE WHEN json_valid(context_json) THEN json_extract(context_json,'$.execution_id') END);
CREATE INDEX IF NOT EXISTS idx_agent_reports_standalone_updated ON agent_reports(updated_at DESC)
  WHERE COALESCE(CASE WHEN json_valid(context_json) THEN json_type(context_json,'$.assistant_chat_id')='text' ELSE 0 END,0)=0;
)sql";

MigrationServices installed_services() {
  std::lock_guard guard(g_services_mutex);
  return g_services;
}

// The stored version; none when it cannot be read as a 32-bit integer.
std::optional<int> read_stored_version(Connection& c) {
  auto st = c.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (!st) return std::nullopt;
  auto row = st->query_one([](const core::Statement& r) -> std::optional<int> {
    if (r.column_type(0) != core::ColumnType::integer) return std::nullopt;
    std::int64_t v = r.column_int64(0);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
  });
  if (!row || !*row) return std::nullopt;
  return **row;
}

// Whether the database has every table and column of version 39 and none of the older ones.
Result<bool> schema_is_current(Connection& c) {
  for (std::string_view table :
       {"memos", "tags", "memo_tags", "memo_plans", "memo_selections", "memo_selection_connections",
        "memo_connections", "memo_groups", "memo_plan_alerts", "memo_plan_recurrence", "memo_plan_completions",
        "memo_plan_instance_opens", "agent_reports", "panel_notifications", "app_settings", "app_theme",
        "memo_embedding_meta", "memo_vec_chunk"}) {
    if (!QUILLET_TRY(table_exists(c, table))) return false;
  }
  const std::pair<std::string_view, std::string_view> required[] = {
      {"memos", "last_text_layer"},
      {"memos", "is_pinned"},
      {"memo_plans", "owner_memo_id"},
      {"memo_plans", "selection_id"},
      {"memo_selections", "memo_id"},
      {"memo_selection_connections", "selection_a_id"},
      {"memo_selection_connections", "selection_b_id"},
      {"memo_connections", "memo_a_id"},
      {"memo_connections", "memo_b_id"},
      {"memo_groups", "content"},
      {"agent_reports", "memo_id"},
      {"agent_reports", "plan_id"},
      {"agent_reports", "messages"},
      {"panel_notifications", "memo_id"},
      {"panel_notifications", "report_id"},
      {"panel_notifications", "plan_id"},
  };
  for (const auto& [table, column] : required) {
    if (!QUILLET_TRY(column_exists(c, table, column))) return false;
  }
  for (std::string_view table : {"memo_due_alerts", "memo_recurrence", "memo_completions", "memo_instance_opens"}) {
    if (QUILLET_TRY(table_exists(c, table))) return false;
  }
  const std::pair<std::string_view, std::string_view> retired[] = {
      {"memos", "due_date"},
      {"memos", "assign_to_ai"},
      {"memo_plans", "target"},
      {"memo_plans", "sub_memo_markdown"},
  };
  for (const auto& [table, column] : retired) {
    if (QUILLET_TRY(column_exists(c, table, column))) return false;
  }
  for (std::string_view table : {"memo_links", "memo_link_preferences"}) {
    if (QUILLET_TRY(table_exists(c, table))) return false;
  }
  return true;
}

core::Error refusal(int stored_version, bool current) {
  return core::Error(fmt::format(
      "Refusing to reset app.db: unsupported or incomplete schema (stored version {}, expected {}, schema current: "
      "{}). Existing memos and settings were left untouched.",
      stored_version, kLegacySchemaVersion, current));
}

// The catch-up chain, then the version-39 tables completed.
Result<void> run_tail(Connection& c) {
  QUILLET_TRY(run_catch_up_steps(c));
  return ensure_legacy_schema(c);
}

Result<void> finish_at_version_39(Connection& c) {
  return execute_with_schema_version(c, "UPDATE schema_version SET version = ?1");
}

}  // namespace

void install_schema(MigrationServices services) {
  {
    std::lock_guard guard(g_services_mutex);
    g_services = std::move(services);
  }
  db::set_schema_bootstrap(static_cast<db::SchemaBootstrap>(&bootstrap_schema));
}

Result<void> bootstrap_schema(Connection& c) { return bootstrap_schema(c, installed_services()); }

Result<void> bootstrap_schema(Connection& c, const MigrationServices& services) {
  if (QUILLET_TRY(has_memo_local_state(c))) return create_device_state_schema(c);
  if (!QUILLET_TRY(has_legacy_objects(c))) return create_device_state_schema(c);

  QUILLET_TRY(migrate_schema(c, services));
  QUILLET_TRY(c.execute(std::string(kAgentReportsFallback)));
  create_analysis_cache(c);
  return {};
}

Result<void> ensure_is_pinned_column(Connection& c) {
  if (!QUILLET_TRY(table_exists(c, "memos"))) return {};
  return add_column_if_missing(c, "memos", "is_pinned", "INTEGER NOT NULL DEFAULT 0");
}

Result<void> run_catch_up_steps(Connection& c) {
  QUILLET_TRY(ensure_is_pinned_column(c));
  if (QUILLET_TRY(table_exists(c, "memo_links"))) QUILLET_TRY(c.execute(std::string(kLinkPreferences)));
  QUILLET_TRY(migrate_memo_links_to_groups(c));
  QUILLET_TRY(migrate_one_to_many_plans(c));
  QUILLET_TRY(migrate_persistent_selections(c));
  QUILLET_TRY(migrate_group_and_connection_tables(c));
  QUILLET_TRY(add_memo_custom_action_columns(c));
  QUILLET_TRY(migrate_plan_custom_action_text(c));
  QUILLET_TRY(normalize_recurrence_end_dates(c));
  QUILLET_TRY(c.execute("DELETE FROM schema_version"));
  return execute_with_schema_version(c, "INSERT INTO schema_version (version) VALUES (?1)");
}

Result<void> migrate_schema(Connection& c, const MigrationServices& services) {
  // The vector module was loaded into the connection when it was opened.
  QUILLET_TRY(c.execute("PRAGMA journal_mode = WAL"));
  QUILLET_TRY(c.execute("PRAGMA busy_timeout = 5000"));
  QUILLET_TRY(c.execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY)"));
  const int v = read_stored_version(c).value_or(0);

  if (v <= 32 && QUILLET_TRY(table_exists(c, "memos"))) {
    QUILLET_TRY(ensure_is_pinned_column(c));
    QUILLET_TRY(c.execute(std::string(kLinkPreferences)));
  }

  if (v >= 0 && v < 14) {
    if (QUILLET_TRY(table_exists(c, "notes"))) {
      // A database of the notes era first takes the current names, then goes the way of a version-14 database.
      QUILLET_TRY(migrate_legacy_notes_schema(c));
      QUILLET_TRY(run_early_steps(c, 14, services));
      QUILLET_TRY(run_tail(c));
      print_progress("[Memos] Legacy migration complete");
      return {};
    }
  } else if (v == 14) {
    if (QUILLET_TRY(table_exists(c, "agent_reports"))) {
      QUILLET_TRY(run_early_steps(c, 14, services));
      return run_tail(c);
    }
  } else if (v >= 15 && v <= 29) {
    if (QUILLET_TRY(has_v14_baseline(c))) {
      QUILLET_TRY(run_early_steps(c, v, services));
      return run_tail(c);
    }
  } else if (v == 30 || v == 31) {
    if (QUILLET_TRY(has_v14_baseline(c))) return run_tail(c);
  } else if (v == 32) {
    QUILLET_TRY(migrate_memo_links_to_groups(c));
    return run_tail(c);
  } else if (v == 33) {
    if (QUILLET_TRY(has_v14_baseline(c))) {
      QUILLET_TRY(migrate_one_to_many_plans(c));
      QUILLET_TRY(migrate_persistent_selections(c));
      return run_tail(c);
    }
  } else if (v == 34) {
    QUILLET_TRY(repair_partial_v34_instance_opens(c));
    QUILLET_TRY(migrate_persistent_selections(c));
    return run_tail(c);
  } else if (v == 35 || v == 36) {
    QUILLET_TRY(repair_partial_v34_instance_opens(c));
    return run_catch_up_steps(c);
  } else if (v == 37) {
    QUILLET_TRY(migrate_plan_custom_action_text(c));
    QUILLET_TRY(normalize_recurrence_end_dates(c));
    return finish_at_version_39(c);
  } else if (v == 38) {
    QUILLET_TRY(normalize_recurrence_end_dates(c));
    return finish_at_version_39(c);
  } else if (v == kLegacySchemaVersion) {
    QUILLET_TRY(repair_partial_v34_instance_opens(c));
    QUILLET_TRY(add_memo_custom_action_columns(c));
    QUILLET_TRY(migrate_plan_custom_action_text(c));
    QUILLET_TRY(normalize_recurrence_end_dates(c));
  }

  const bool current = QUILLET_TRY(schema_is_current(c));
  if (v == 0) {
    if (QUILLET_TRY(has_user_tables(c))) return core::fail(refusal(v, current));
    QUILLET_TRY(ensure_legacy_schema(c));
    return run_catch_up_steps(c);
  }
  if (v == kLegacySchemaVersion && current) return ensure_legacy_schema(c);
  return core::fail(refusal(v, current));
}

}  // namespace quillet::memos
