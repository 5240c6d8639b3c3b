#include "memos/migrations/schema.h"

#include <string>
#include <string_view>

#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "memos/migrations/checks.h"
#include "settings/app_settings.h"

namespace quillet::memos {

namespace {

using core::Connection;
using core::Result;

// The memo tables, their indexes, the full-text table and the root group: one definition for both layouts.
// "{s}" stands for the schema: "temp." in the query index, nothing in the legacy layout.
constexpr std::string_view kMemoTables = R"sql(
CREATE TABLE IF NOT EXISTS {s}tags (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT UNIQUE NOT NULL,
  color TEXT
);
CREATE TABLE IF NOT EXISTS {s}categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT UNIQUE NOT NULL,
  color TEXT
);
CREATE TABLE IF NOT EXISTS {s}memos (
  id TEXT PRIMARY KEY,
  content TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  is_fast_record INTEGER NOT NULL DEFAULT 0,
  source_text TEXT NOT NULL DEFAULT '',
  processed_text TEXT NOT NULL DEFAULT '',
  last_text_layer TEXT NOT NULL DEFAULT 'source',
  source_type TEXT,
  pipeline_session_id TEXT,
  is_viewed INTEGER NOT NULL DEFAULT 0,
  is_pinned INTEGER NOT NULL DEFAULT 0,
  custom_action_text TEXT NOT NULL DEFAULT '',
  is_deferred INTEGER NOT NULL DEFAULT 0,
  audio_file_path TEXT,
  audio_duration_seconds REAL,
  config_json TEXT NOT NULL DEFAULT '{}',
  memo_completed_at TEXT,
  error_message TEXT,
  transcription_duration_ms INTEGER,
  llm_duration_ms INTEGER,
  processing_started_at TEXT,
  completion_status TEXT,
  active_voice_session_id TEXT,
  voice_source_memo_id TEXT,
  external_memo TEXT,
  last_opened_at TEXT,
  last_edited_at TEXT
);
CREATE TABLE IF NOT EXISTS {s}memo_tags (
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  PRIMARY KEY (memo_id, tag_id)
);
CREATE TABLE IF NOT EXISTS {s}memo_categories (
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
  PRIMARY KEY (memo_id, category_id)
);
CREATE TABLE IF NOT EXISTS {s}memo_groups (
  id TEXT PRIMARY KEY,
  name TEXT,
  show_as_single INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS {s}memo_selections (
  id TEXT PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selected_text TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS {s}memo_selection_connections (
  selection_a_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  selection_b_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  PRIMARY KEY (selection_a_id, selection_b_id),
  CHECK (selection_a_id < selection_b_id)
);
CREATE TABLE IF NOT EXISTS {s}memo_plans (
  id TEXT PRIMARY KEY,
  owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selection_id TEXT REFERENCES memo_selections(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('reminder', 'agent')),
  due_date TEXT,
  custom_action_text TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS {s}memo_plan_alerts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE,
  minutes_before INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS {s}memo_plan_recurrence (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT UNIQUE NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE,
  recurrence_type TEXT NOT NULL,
  interval_value INTEGER NOT NULL DEFAULT 1,
  custom_unit TEXT,
  end_date TEXT,
  max_occurrences INTEGER
);
CREATE TABLE IF NOT EXISTS {s}memo_plan_completions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL,
  completed_at TEXT NOT NULL,
  UNIQUE (plan_id, instance_date)
);
CREATE TABLE IF NOT EXISTS {s}agent_reports (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  is_deferred INTEGER NOT NULL DEFAULT 0,
  is_viewed INTEGER NOT NULL DEFAULT 0,
  error_message TEXT,
  user_request TEXT,
  memo_id TEXT REFERENCES memos(id) ON DELETE SET NULL,
  plan_id TEXT REFERENCES memo_plans(id) ON DELETE SET NULL,
  instance_date TEXT,
  context_json TEXT,
  messages TEXT NOT NULL DEFAULT '[]',
  last_opened_at TEXT
);
CREATE TABLE IF NOT EXISTS {s}memo_files (
  id TEXT PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  filename TEXT NOT NULL,
  original_name TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS {s}memo_connections (
  memo_a_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  memo_b_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  PRIMARY KEY (memo_a_id, memo_b_id),
  CHECK (memo_a_id < memo_b_id)
);
CREATE INDEX IF NOT EXISTS {s}idx_memos_created_at ON memos(created_at);
CREATE INDEX IF NOT EXISTS {s}idx_memos_last_opened_at ON memos(last_opened_at DESC);
CREATE UNIQUE INDEX IF NOT EXISTS {s}idx_memos_pipeline_session_id ON memos(pipeline_session_id)
  WHERE pipeline_session_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS {s}idx_memo_tags_tag_id ON memo_tags(tag_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_categories_category_id ON memo_categories(category_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_selections_memo ON memo_selections(memo_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_selection_connections_b ON memo_selection_connections(selection_b_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_plans_owner ON memo_plans(owner_memo_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_plans_due ON memo_plans(due_date);
CREATE INDEX IF NOT EXISTS {s}idx_memo_plans_owner_selection ON memo_plans(owner_memo_id, selection_id);
CREATE UNIQUE INDEX IF NOT EXISTS {s}idx_memo_plans_selection ON memo_plans(selection_id)
  WHERE selection_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS {s}idx_memo_plan_alerts_plan ON memo_plan_alerts(plan_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_plan_recurrence_plan ON memo_plan_recurrence(plan_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_plan_completions_plan ON memo_plan_completions(plan_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_plan_completions_at ON memo_plan_completions(completed_at);
CREATE INDEX IF NOT EXISTS {s}idx_agent_reports_memo_id ON agent_reports(memo_id);
CREATE INDEX IF NOT EXISTS {s}idx_agent_reports_plan_id ON agent_reports(plan_id);
CREATE INDEX IF NOT EXISTS {s}idx_agent_reports_last_opened_at ON agent_reports(last_opened_at DESC);
CREATE INDEX IF NOT EXISTS {s}idx_agent_reports_session_id ON agent_reports(session_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_files_memo_id ON memo_files(memo_id);
CREATE INDEX IF NOT EXISTS {s}idx_memo_connections_b ON memo_connections(memo_b_id);
INSERT OR IGNORE INTO {s}memo_groups (id, name, show_as_single, content, created_at, updated_at)
  VALUES ('group_root', NULL, 0, '[]', '1970-01-01T00:00:00Z', '1970-01-01T00:00:00Z');
CREATE VIRTUAL TABLE IF NOT EXISTS {s}memos_fts USING fts5(title, content, content='memos', content_rowid='rowid');
)sql";

// The two agent_reports indexes over the stored task context.
constexpr std::string_view kAgentContextIndexes = R"sql(
CREATE INDEX IF NOT EXISTS {s}idx_agent_reports_execution ON agent_reports(id,
  CASE WHEN json_valid(context_json) THEN json_extract(context_json,'$.execution_id') END);
CREATE INDEX IF NOT EXISTS {s}idx_agent_reports_standalone_updated ON agent_reports(updated_at DESC)
  WHERE COALESCE(CASE WHEN json_valid(context_json) THEN json_type(context_json,'$.assistant_chat_id')='text' ELSE 0 END,0)=0;
)sql";

// The triggers that keep memos_fts in step with memos; a NULL title is indexed as ''. "{t}" is "TEMP " in the
// query index.
constexpr std::string_view kFtsTriggers = R"sql(
CREATE {t}TRIGGER {x}memos_ai AFTER INSERT ON memos BEGIN
  INSERT INTO memos_fts(rowid, title, content) VALUES (NEW.rowid, COALESCE(NEW.title, ''), NEW.content);
END;
CREATE {t}TRIGGER {x}memos_ad AFTER DELETE ON memos BEGIN
  INSERT INTO memos_fts(memos_fts, rowid, title, content) VALUES('delete', OLD.rowid, COALESCE(OLD.title, ''), OLD.content);
END;
CREATE {t}TRIGGER {x}memos_au AFTER UPDATE ON memos BEGIN
  INSERT INTO memos_fts(memos_fts, rowid, title, content) VALUES('delete', OLD.rowid, COALESCE(OLD.title, ''), OLD.content);
  INSERT INTO memos_fts(rowid, title, content) VALUES (NEW.rowid, COALESCE(NEW.title, ''), NEW.content);
END;
)sql";

// Permanent tables of the device-state layout. Embeddings and inbox rows carry no foreign keys here: the memos
// they belong to live in the query index.
constexpr std::string_view kDeviceStateTables = R"sql(
CREATE TABLE IF NOT EXISTS memo_local_state (
  id TEXT PRIMARY KEY,
  pipeline_session_id TEXT,
  is_viewed INTEGER NOT NULL DEFAULT 0,
  is_deferred INTEGER NOT NULL DEFAULT 0,
  error_message TEXT,
  processing_started_at TEXT,
  completion_status TEXT,
  active_voice_session_id TEXT,
  last_opened_at TEXT
);
CREATE TABLE IF NOT EXISTS report_local_state (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL,
  is_viewed INTEGER NOT NULL DEFAULT 0,
  is_deferred INTEGER NOT NULL DEFAULT 0,
  last_opened_at TEXT
);
CREATE TABLE IF NOT EXISTS agent_run_state (
  id TEXT PRIMARY KEY,
  payload TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS document_shared_folders (
  document_path TEXT NOT NULL,
  shared_folder_id TEXT NOT NULL,
  PRIMARY KEY (document_path, shared_folder_id)
);
CREATE INDEX IF NOT EXISTS document_shared_folders_by_folder ON document_shared_folders(shared_folder_id, document_path);
CREATE TABLE IF NOT EXISTS document_origins (
  document_path TEXT PRIMARY KEY,
  origin_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS memo_embedding_meta (
  memo_id TEXT PRIMARY KEY,
  model_id TEXT NOT NULL,
  content_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS memo_vec_chunk (
  vec_rowid INTEGER NOT NULL PRIMARY KEY,
  memo_id TEXT NOT NULL,
  chunk_index INTEGER NOT NULL,
  text TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_memo_vec_chunk_memo_id ON memo_vec_chunk(memo_id);
CREATE TABLE IF NOT EXISTS panel_notifications (
  id TEXT PRIMARY KEY,
  memo_id TEXT NOT NULL,
  report_id TEXT,
  plan_id TEXT,
  instance_date TEXT,
  created_at TEXT NOT NULL,
  viewed_at TEXT,
  failed_at TEXT,
  error_message TEXT,
  dismissed_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_created_at ON panel_notifications(created_at);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_memo_id ON panel_notifications(memo_id);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_report_id ON panel_notifications(report_id);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_plan_id ON panel_notifications(plan_id);
CREATE TABLE IF NOT EXISTS memo_plan_instance_opens (
  plan_id TEXT NOT NULL,
  instance_date TEXT NOT NULL,
  last_opened_at TEXT NOT NULL,
  PRIMARY KEY (plan_id, instance_date)
);
CREATE INDEX IF NOT EXISTS idx_memo_plan_instance_opens_at ON memo_plan_instance_opens(last_opened_at DESC);
)sql";

// Permanent tables of both layouts that need no foreign keys.
constexpr std::string_view kSettingsTables = R"sql(
CREATE TABLE IF NOT EXISTS app_theme (
  id TEXT PRIMARY KEY,
  hue REAL NOT NULL,
  saturation REAL NOT NULL,
  mode TEXT NOT NULL,
  custom_hue REAL,
  custom_saturation REAL
);
CREATE TABLE IF NOT EXISTS app_settings (
  id TEXT PRIMARY KEY,
  settings_json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS list_filter_prefs (
  key TEXT PRIMARY KEY,
  json TEXT NOT NULL
);
)sql";

// Legacy forms of the tables that belong to memos there: embeddings, inbox rows and opened occurrences are
// deleted with their memo or plan. dismissed_at is added afterwards by ensure_notification_dismissed_at.
constexpr std::string_view kLegacyDeviceTables = R"sql(
CREATE TABLE IF NOT EXISTS memo_embedding_meta (
  memo_id TEXT PRIMARY KEY REFERENCES memos(id) ON DELETE CASCADE,
  model_id TEXT NOT NULL,
  content_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS memo_vec_chunk (
  vec_rowid INTEGER NOT NULL PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  chunk_index INTEGER NOT NULL,
  text TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_memo_vec_chunk_memo_id ON memo_vec_chunk(memo_id);
CREATE TABLE IF NOT EXISTS panel_notifications (
  id TEXT PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  report_id TEXT,
  plan_id TEXT REFERENCES memo_plans(id) ON DELETE CASCADE,
  instance_date TEXT,
  created_at TEXT NOT NULL,
  viewed_at TEXT,
  failed_at TEXT,
  error_message TEXT
);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_created_at ON panel_notifications(created_at);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_memo_id ON panel_notifications(memo_id);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_report_id ON panel_notifications(report_id);
CREATE INDEX IF NOT EXISTS idx_panel_notifications_plan_id ON panel_notifications(plan_id);
CREATE TABLE IF NOT EXISTS memo_plan_instance_opens (
  plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL,
  last_opened_at TEXT NOT NULL,
  PRIMARY KEY (plan_id, instance_date)
);
CREATE INDEX IF NOT EXISTS idx_memo_plan_instance_opens_at ON memo_plan_instance_opens(last_opened_at DESC);
)sql";

constexpr std::string_view kAnalysisCache = R"sql(
CREATE TABLE IF NOT EXISTS analysis_computations (
  report_id TEXT NOT NULL,
  cache_key TEXT NOT NULL,
  payload TEXT NOT NULL,
  checksum TEXT NOT NULL,
  last_used INTEGER NOT NULL,
  PRIMARY KEY (report_id, cache_key)
);
CREATE INDEX IF NOT EXISTS analysis_computations_lru ON analysis_computations(last_used);
)sql";

// `sql` with every `placeholder` replaced by `value`.
std::string fill(std::string_view sql, std::string_view placeholder, std::string_view value) {
  std::string out(sql);
  core::replace_all(out, placeholder, value);
  return out;
}

std::string fts_triggers(bool temporary) {
  return fill(fill(kFtsTriggers, "{t}", temporary ? "TEMP " : ""), "{x}", temporary ? "IF NOT EXISTS " : "");
}

// Whether the full-text triggers are of the generation that left fast records out of the index.
bool has_old_fts_triggers(Connection& c) {
  auto st = c.prepare(
      "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='trigger' AND name IN ('memos_ai','memos_au','memos_ad') "
      "AND instr(sql, 'is_fast_record') > 0)");
  if (!st) return false;
  auto found = st->query_one([](const core::Statement& row) { return row.column_int64(0) != 0; });
  return found && found->value_or(false);
}

Result<void> seed_default_settings(Connection& c) {
  {
    auto count = QUILLET_TRY(c.prepare("SELECT COUNT(*) FROM app_settings WHERE id = 'default'"));
    auto rows = QUILLET_TRY(count.query_one([](const core::Statement& row) { return row.column_int64(0); }));
    if (rows.value_or(0) != 0) return {};
  }
  auto insert = QUILLET_TRY(c.prepare("INSERT OR REPLACE INTO app_settings (id, settings_json) VALUES ('default', ?1)"));
  QUILLET_TRY(insert.bind_all(settings::write_app_settings_json(settings::default_app_settings())));
  QUILLET_TRY(insert.step());
  return {};
}

}  // namespace

Result<void> ensure_notification_dismissed_at(Connection& c) {
  return add_column_if_missing(c, "panel_notifications", "dismissed_at", "TEXT");
}

void create_analysis_cache(Connection& c) {
  if (auto made = c.execute(std::string(kAnalysisCache)); !made) {
    QUILLET_LOG_WARN("quillet::memos", "Optional analysis cache is unavailable").field("error", made.error().full_text());
  }
}

Result<void> create_device_state_schema(Connection& c) {
  QUILLET_TRY(c.execute(std::string(kDeviceStateTables) + std::string(kSettingsTables)));
  QUILLET_TRY(ensure_notification_dismissed_at(c));
  QUILLET_TRY(c.execute(std::string(kVectorTableSql)));
  QUILLET_TRY(c.execute("PRAGMA temp_store=MEMORY;"));
  QUILLET_TRY(c.execute(fill(kMemoTables, "{s}", "temp.") + fill(kAgentContextIndexes, "{s}", "temp.") +
                        fts_triggers(true)));
  create_analysis_cache(c);
  // The document store's start-up creates the queue already when it converts a legacy database.
  return c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS document_dirty(kind TEXT NOT NULL,id TEXT NOT NULL,PRIMARY KEY(kind,id)); "
      "DROP TABLE IF EXISTS main.schema_version;");
}

Result<void> ensure_legacy_schema(Connection& c) {
  QUILLET_TRY(c.execute(fill(kMemoTables, "{s}", "") + std::string(kLegacyDeviceTables) + std::string(kSettingsTables)));
  QUILLET_TRY(c.execute(std::string(kVectorTableSql)));
  const bool old_triggers = has_old_fts_triggers(c);
  QUILLET_TRY(c.execute("DROP TRIGGER IF EXISTS memos_ai; DROP TRIGGER IF EXISTS memos_ad; DROP TRIGGER IF EXISTS memos_au;" +
                        fts_triggers(false)));
  if (old_triggers) {
    print_progress("[Memos] Search index was out of step with the memos table \u2014 rebuilding it");
    QUILLET_TRY(c.execute("INSERT INTO memos_fts(memos_fts) VALUES('rebuild')"));
  }
  {
    auto st = QUILLET_TRY(c.prepare("DELETE FROM list_filter_prefs WHERE key = ?1"));
    QUILLET_TRY(st.bind_all("sidebar-nav-v1"));
    QUILLET_TRY(st.step());
  }
  QUILLET_TRY(seed_default_settings(c));
  return ensure_notification_dismissed_at(c);
}

}  // namespace quillet::memos
