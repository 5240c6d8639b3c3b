// Test support for the memo database: the definitions of memo_database.h.
#include "memos_testing/memo_database.h"

#include <fmt/format.h>

#include "panel_notifications/text_layers.h"

namespace quillet::memos_testing {

std::string old_layout_sql(int v) {
  std::string sql;
  auto add = [&](bool when, std::string_view text) {
    if (when) sql += text;
  };

  sql += R"sql(
CREATE TABLE memos (
  id TEXT PRIMARY KEY, content TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL,
  source_text TEXT NOT NULL DEFAULT '', processed_text TEXT NOT NULL DEFAULT '', source_type TEXT,
  pipeline_session_id TEXT, is_viewed INTEGER NOT NULL DEFAULT 0, is_deferred INTEGER NOT NULL DEFAULT 0,
  audio_file_path TEXT, audio_duration_seconds REAL, config_json TEXT NOT NULL DEFAULT '{}', memo_completed_at TEXT,
  error_message TEXT, transcription_duration_ms INTEGER, llm_duration_ms INTEGER, processing_started_at TEXT,
  completion_status TEXT, active_voice_session_id TEXT, voice_source_memo_id TEXT)sql";
  add(v < 28, ", history_row_id TEXT, last_llm_config_json TEXT");
  add(v < 34, ", due_date TEXT, assign_to_ai INTEGER NOT NULL DEFAULT 0");
  add(v >= 20, ", external_memo TEXT");
  add(v >= 22, ", last_text_layer TEXT NOT NULL DEFAULT 'source'");
  add(v >= 25, ", last_opened_at TEXT");
  add(v >= 27, ", is_fast_record INTEGER NOT NULL DEFAULT 0");
  add(v >= 29, ", last_edited_at TEXT");
  add(v >= 33, ", is_pinned INTEGER NOT NULL DEFAULT 0");
  add(v >= 37, ", custom_action_text TEXT NOT NULL DEFAULT ''");
  add(v == 37, ", use_custom_action_text INTEGER NOT NULL DEFAULT 0");
  sql += ");\n";
  add(v < 34, "CREATE INDEX idx_memos_due_date ON memos(due_date);\n");
  sql += R"sql(
CREATE VIRTUAL TABLE memos_fts USING fts5(title, content, content='memos', content_rowid='rowid');
CREATE TRIGGER memos_ai AFTER INSERT ON memos BEGIN
  INSERT INTO memos_fts(rowid, title, content) VALUES (NEW.rowid, NEW.title, NEW.content);
END;
CREATE TRIGGER memos_ad AFTER DELETE ON memos BEGIN
  INSERT INTO memos_fts(memos_fts, rowid, title, content) VALUES('delete', OLD.rowid, OLD.title, OLD.content);
END;
CREATE TRIGGER memos_au AFTER UPDATE ON memos BEGIN
  INSERT INTO memos_fts(memos_fts, rowid, title, content) VALUES('delete', OLD.rowid, OLD.title, OLD.content);
  INSERT INTO memos_fts(rowid, title, content) VALUES (NEW.rowid, NEW.title, NEW.content);
END;
CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE NOT NULL, color TEXT);
CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE NOT NULL, color TEXT);
CREATE TABLE memo_tags (memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE, PRIMARY KEY (memo_id, tag_id));
CREATE TABLE memo_categories (memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE, PRIMARY KEY (memo_id, category_id));
CREATE TABLE app_theme (id TEXT PRIMARY KEY, hue REAL NOT NULL, saturation REAL NOT NULL, mode TEXT NOT NULL,
  custom_hue REAL, custom_saturation REAL);
CREATE TABLE app_settings (id TEXT PRIMARY KEY, settings_json TEXT NOT NULL);
CREATE TABLE list_filter_prefs (key TEXT PRIMARY KEY, json TEXT NOT NULL);
CREATE TABLE agent_reports (id TEXT PRIMARY KEY, session_id TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, is_deferred INTEGER NOT NULL DEFAULT 0,
  is_viewed INTEGER NOT NULL DEFAULT 0, error_message TEXT, user_request TEXT,
  memo_id TEXT REFERENCES memos(id) ON DELETE SET NULL, instance_date TEXT, context_json TEXT,
  messages TEXT NOT NULL DEFAULT '[]')sql";
  add(v >= 25, ", last_opened_at TEXT");
  add(v >= 34, ", plan_id TEXT REFERENCES memo_plans(id) ON DELETE SET NULL");
  sql += ");\n";
  sql += R"sql(
CREATE TABLE panel_notifications (id TEXT PRIMARY KEY, memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  report_id TEXT, instance_date TEXT, created_at TEXT NOT NULL, viewed_at TEXT, failed_at TEXT, error_message TEXT)sql";
  add(v >= 34, ", plan_id TEXT REFERENCES memo_plans(id) ON DELETE CASCADE");
  add(v >= 37, ", dismissed_at TEXT");
  sql += ");\n";
  add(v < 28, "CREATE TABLE app_meta (key TEXT PRIMARY KEY, value TEXT);\n"
              "CREATE TABLE session_messages (id INTEGER PRIMARY KEY, body TEXT);\n");
  add(v < 34, R"sql(
CREATE TABLE memo_due_alerts (id INTEGER PRIMARY KEY AUTOINCREMENT,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE, minutes_before INTEGER NOT NULL);
CREATE TABLE memo_recurrence (id INTEGER PRIMARY KEY AUTOINCREMENT,
  memo_id TEXT UNIQUE NOT NULL REFERENCES memos(id) ON DELETE CASCADE, recurrence_type TEXT NOT NULL,
  interval_value INTEGER NOT NULL DEFAULT 1, custom_unit TEXT, end_date TEXT, max_occurrences INTEGER);
CREATE TABLE memo_completions (id INTEGER PRIMARY KEY AUTOINCREMENT,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE, instance_date TEXT NOT NULL,
  completed_at TEXT NOT NULL, UNIQUE (memo_id, instance_date));
)sql");
  if (v >= 16) {
    sql += "CREATE TABLE memo_embedding_meta (memo_id TEXT PRIMARY KEY REFERENCES memos(id) ON DELETE CASCADE, "
           "model_id TEXT NOT NULL, content_hash TEXT NOT NULL";
    add(v < 28, ", dims INTEGER NOT NULL, indexed_at TEXT NOT NULL");
    sql += ");\n";
  }
  add(v >= 16 && v < 28,
      "CREATE VIRTUAL TABLE vec_memos USING vec0(embedding float[1024] distance_metric=cosine);\n");
  if (v >= 17) {
    sql += "CREATE TABLE memo_vec_chunk (vec_rowid INTEGER NOT NULL PRIMARY KEY, "
           "memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE, chunk_index INTEGER NOT NULL";
    add(v >= 30, ", text TEXT NOT NULL DEFAULT ''");
    sql += ");\nCREATE VIRTUAL TABLE vec_memo_chunks USING vec0(embedding float[1024] distance_metric=cosine);\n";
  }
  add(v >= 19, R"sql(
CREATE TABLE memo_files (id TEXT PRIMARY KEY, memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  filename TEXT NOT NULL, original_name TEXT NOT NULL, mime_type TEXT NOT NULL, created_at TEXT NOT NULL);
)sql");
  add(v >= 20 && v < 33, R"sql(
CREATE TABLE memo_links (memo_a TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  memo_b TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE, created_at TEXT NOT NULL, PRIMARY KEY (memo_a, memo_b));
)sql");
  add(v >= 30 && v < 33, R"sql(
CREATE TABLE memo_link_preferences (memo_id TEXT PRIMARY KEY REFERENCES memos(id) ON DELETE CASCADE,
  show_as_single INTEGER NOT NULL DEFAULT 0, custom_name TEXT, sort_position INTEGER);
)sql");
  add(v >= 25 && v < 34, R"sql(
CREATE TABLE memo_instance_opens (memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL, last_opened_at TEXT NOT NULL, PRIMARY KEY (memo_id, instance_date));
)sql");
  if (v >= 33) {
    sql += fmt::format(R"sql(
CREATE TABLE {0} (id TEXT PRIMARY KEY, name TEXT, show_as_single INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL DEFAULT '[]', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
INSERT INTO {0} VALUES ('group_root', NULL, 0, '[]', '1970-01-01T00:00:00Z', '1970-01-01T00:00:00Z');
)sql",
                       v >= 36 ? "memo_groups" : "groups");
  }
  add(v == 34, R"sql(
CREATE TABLE memo_plans (id TEXT PRIMARY KEY, owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  target TEXT NOT NULL CHECK (target IN ('memo', 'selection')), kind TEXT NOT NULL CHECK (kind IN ('reminder', 'agent')),
  due_date TEXT, sub_memo_markdown TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX idx_memo_plans_owner_target ON memo_plans(owner_memo_id, target);
)sql");
  add(v >= 35, R"sql(
CREATE TABLE memo_selections (id TEXT PRIMARY KEY, memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selected_text TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE memo_plans (id TEXT PRIMARY KEY, owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selection_id TEXT REFERENCES memo_selections(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('reminder', 'agent')), due_date TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE UNIQUE INDEX idx_memo_plans_selection ON memo_plans(selection_id) WHERE selection_id IS NOT NULL;
)sql");
  add(v >= 38, "ALTER TABLE memo_plans ADD COLUMN custom_action_text TEXT NOT NULL DEFAULT '';\n");
  add(v == 35, R"sql(
CREATE TABLE memo_selection_links (selection_a_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  selection_b_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  PRIMARY KEY (selection_a_id, selection_b_id), CHECK (selection_a_id < selection_b_id));
CREATE INDEX idx_memo_selection_links_b ON memo_selection_links(selection_b_id);
)sql");
  add(v >= 36, R"sql(
CREATE TABLE memo_selection_connections (selection_a_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  selection_b_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  PRIMARY KEY (selection_a_id, selection_b_id), CHECK (selection_a_id < selection_b_id));
CREATE TABLE memo_connections (memo_a_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  memo_b_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE, created_at TEXT NOT NULL,
  PRIMARY KEY (memo_a_id, memo_b_id), CHECK (memo_a_id < memo_b_id));
)sql");
  add(v >= 34, R"sql(
CREATE TABLE memo_plan_alerts (id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE, minutes_before INTEGER NOT NULL);
CREATE TABLE memo_plan_recurrence (id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT UNIQUE NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE, recurrence_type TEXT NOT NULL,
  interval_value INTEGER NOT NULL DEFAULT 1, custom_unit TEXT, end_date TEXT, max_occurrences INTEGER);
CREATE TABLE memo_plan_completions (id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE, instance_date TEXT NOT NULL,
  completed_at TEXT NOT NULL, UNIQUE (plan_id, instance_date));
CREATE TABLE memo_plan_instance_opens (plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL, last_opened_at TEXT NOT NULL, PRIMARY KEY (plan_id, instance_date));
)sql");
  sql += fmt::format("CREATE TABLE schema_version (version INTEGER PRIMARY KEY);\n"
                     "INSERT INTO schema_version VALUES ({});\n",
                     v);
  return sql;
}

memos::MigrationServices test_services() {
  memos::MigrationServices services;
  services.content_for_text_layer = &panel_notifications::content_for_text_layer;
  services.rewrite_agent_task_context = [](std::string_view) -> std::optional<core::Result<std::string>> {
    return std::nullopt;
  };
  return services;
}

}  // namespace quillet::memos_testing
