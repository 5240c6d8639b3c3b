#include "memos/migrations/early_steps.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "memos/migrations/checks.h"
#include "memos/migrations/schema.h"

namespace quillet::memos {

namespace {

using core::ColumnType;
using core::Connection;
using core::Result;
using core::Statement;
using Json = nlohmann::json;

// Renames `from` to `to` when `table` has the first and not the second.
Result<void> rename_column_if_needed(Connection& c, std::string_view table, std::string_view from,
                                     std::string_view to) {
  if (!QUILLET_TRY(column_exists(c, table, from)) || QUILLET_TRY(column_exists(c, table, to))) return {};
  return c.execute(fmt::format("ALTER TABLE {} RENAME COLUMN {} TO {}", table, from, to));
}

Result<void> rename_table_if_exists(Connection& c, std::string_view from, std::string_view to) {
  if (!QUILLET_TRY(table_exists(c, from))) return {};
  return c.execute(fmt::format("ALTER TABLE {} RENAME TO {}", from, to));
}

// The slim context made from a stored JSON value that is not a context of the current format.
std::string slim_context(const Json& old, std::string_view report_id) {
  auto member = [&](const char* key) -> const Json* {
    if (!old.is_object()) return nullptr;
    auto found = old.find(key);
    return found == old.end() ? nullptr : &*found;
  };
  auto text_or = [&](const char* key, std::string_view fallback) -> Json {
    const Json* value = member(key);
    if (value != nullptr && value->is_string()) return *value;
    return std::string(fallback);
  };
  auto copy_or = [&](const char* key, Json fallback) -> Json {
    const Json* value = member(key);
    return value != nullptr ? *value : std::move(fallback);
  };
  Json slim = Json::object();
  slim["report_id"] = text_or("report_id", report_id);
  slim["session_id"] = text_or("session_id", "");
  slim["user_request"] = text_or("user_request", "");
  slim["state"] = copy_or("state", "completed");
  slim["scope"] = Json::object();
  slim["history"] = Json::array();
  slim["final_answer"] = copy_or("final_answer", nullptr);
  slim["error"] = copy_or("error", nullptr);
  slim["instance_date"] = copy_or("instance_date", nullptr);
  slim["memo_refs"] = copy_or("memo_refs", Json::object());
  slim["completed"] = Json::array();
  return core::json::write_compact(slim);
}

constexpr std::string_view kConfigMarksFastRecord =
    "(instr(COALESCE(config_json, ''), '\"isFastRecord\":true') > 0 OR "
    "instr(COALESCE(config_json, ''), '\"is_fast_record\":true') > 0)";

// The columns that hold a memo id and follow a memo whose id changes, in the order they are updated.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kMemoIdColumns = {{
    {"memo_tags", "memo_id"},
    {"memo_categories", "memo_id"},
    {"memo_links", "memo_a"},
    {"memo_links", "memo_b"},
    {"memo_link_preferences", "memo_id"},
    {"memo_due_alerts", "memo_id"},
    {"memo_recurrence", "memo_id"},
    {"memo_completions", "memo_id"},
    {"memo_embedding_meta", "memo_id"},
    {"memo_vec_chunk", "memo_id"},
    {"memo_files", "memo_id"},
    {"memo_instance_opens", "memo_id"},
    {"panel_notifications", "memo_id"},
    {"agent_reports", "memo_id"},
}};

Result<void> execute_with(Connection& c, std::string_view sql, const std::string& a, const std::string& b) {
  auto st = QUILLET_TRY(c.prepare(sql));
  QUILLET_TRY(st.bind_all(a, b));
  QUILLET_TRY(st.step());
  return {};
}

Result<bool> memo_exists(Connection& c, const std::string& id) {
  auto st = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM memos WHERE id = ?1)"));
  QUILLET_TRY(st.bind_all(id));
  auto found = QUILLET_TRY(st.query_one([](const Statement& row) { return row.column_int64(0) != 0; }));
  return found.value_or(false);
}

// Gives memos their history row id as id where no memo has that id yet; the tables that refer to memos follow.
Result<void> collapse_history_row_ids(Connection& c) {
  std::vector<std::pair<std::string, std::string>> pairs;
  auto read = QUILLET_TRY(c.prepare(
      "SELECT id, history_row_id FROM memos WHERE history_row_id IS NOT NULL AND TRIM(history_row_id) != '' "
      "AND history_row_id != id"));
  QUILLET_TRY(read.for_each_row([&](const Statement& row) {
    if (row.column_type(0) != ColumnType::text || row.column_type(1) != ColumnType::text) return;
    pairs.emplace_back(row.column_text(0), row.column_text(1));
  }));
  if (pairs.empty()) return {};

  // Foreign keys stay off while ids move, and are switched on again whatever happens.
  QUILLET_TRY(c.execute("PRAGMA foreign_keys = OFF"));
  Result<void> moved = [&]() -> Result<void> {
    std::vector<std::pair<std::string_view, std::string_view>> present;
    for (const auto& [table, column] : kMemoIdColumns) {
      if (QUILLET_TRY(table_exists(c, table))) present.emplace_back(table, column);
    }
    for (const auto& [old_id, new_id] : pairs) {
      if (QUILLET_TRY(memo_exists(c, new_id))) continue;
      QUILLET_TRY(execute_with(c, "UPDATE memos SET id = ?1 WHERE id = ?2", new_id, old_id));
      for (const auto& [table, column] : present) {
        QUILLET_TRY(
            execute_with(c, fmt::format("UPDATE {0} SET {1} = ?1 WHERE {1} = ?2", table, column), new_id, old_id));
      }
    }
    return {};
  }();
  QUILLET_TRY(c.execute("PRAGMA foreign_keys = ON"));
  return moved;
}

}  // namespace

Result<void> migrate_legacy_notes_schema(Connection& c) {
  print_progress("[Memos] Migrating legacy schema (notes\u2192memos)");
  QUILLET_TRY(c.execute("ALTER TABLE notes RENAME TO memos"));
  QUILLET_TRY(rename_column_if_needed(c, "memos", "deadline", "due_date"));
  QUILLET_TRY(rename_table_if_exists(c, "note_tags", "memo_tags"));
  QUILLET_TRY(rename_table_if_exists(c, "note_categories", "memo_categories"));
  const std::array<std::pair<std::string_view, std::string_view>, 3> side_tables = {{
      {"note_reminders", "memo_due_alerts"},
      {"note_recurrence", "memo_recurrence"},
      {"note_completions", "memo_completions"},
  }};
  for (const auto& [old_name, new_name] : side_tables) {
    if (!QUILLET_TRY(table_exists(c, old_name))) continue;
    QUILLET_TRY(c.execute(fmt::format("ALTER TABLE {} RENAME TO {}", old_name, new_name)));
    QUILLET_TRY(rename_column_if_needed(c, new_name, "note_id", "memo_id"));
  }
  if (QUILLET_TRY(table_exists(c, "panel_notifications"))) {
    QUILLET_TRY(rename_column_if_needed(c, "panel_notifications", "note_id", "memo_id"));
    QUILLET_TRY(rename_column_if_needed(c, "panel_notifications", "run_id", "report_id"));
  }
  if (QUILLET_TRY(table_exists(c, "agent_chats")) && !QUILLET_TRY(table_exists(c, "agent_reports"))) {
    QUILLET_TRY(c.execute("ALTER TABLE agent_chats RENAME TO agent_reports"));
  }
  if (QUILLET_TRY(table_exists(c, "agent_reports"))) {
    QUILLET_TRY(rename_column_if_needed(c, "agent_reports", "note_id", "memo_id"));
  }
  return {};
}

Result<void> slim_agent_report_contexts(Connection& c, const RewriteAgentTaskContext& rewrite) {
  if (!rewrite) return core::fail("The agent task context format is not available");
  print_progress("[Memos] Migrating schema v14\u2192v15: slim agent_reports.context_json");
  std::vector<std::pair<std::string, std::string>> contexts;
  auto read = QUILLET_TRY(c.prepare(
      "SELECT id, context_json FROM agent_reports WHERE context_json IS NOT NULL AND TRIM(context_json) != ''"));
  QUILLET_TRY(read.for_each_row([&](const Statement& row) {
    if (row.column_type(0) != ColumnType::text || row.column_type(1) != ColumnType::text) return;
    contexts.emplace_back(row.column_text(0), row.column_text(1));
  }));
  auto update = QUILLET_TRY(c.prepare("UPDATE agent_reports SET context_json = ?1 WHERE id = ?2"));
  for (const auto& [id, text] : contexts) {
    std::string new_text = "null";
    if (auto current = rewrite(text)) {
      if (*current) new_text = std::move(**current);
    } else if (auto value = core::json::parse(text)) {
      new_text = slim_context(*value, id);
    }
    update.reset();
    QUILLET_TRY(update.bind_all(new_text, id));
    QUILLET_TRY(update.step());
  }
  return {};
}

Result<void> add_memo_embeddings(Connection& c) {
  print_progress("[Memos] Migrating schema v15\u2192v16: memo embeddings + vec_memos");
  return c.execute(R"sql(
CREATE TABLE IF NOT EXISTS memo_embedding_meta (
  memo_id TEXT PRIMARY KEY REFERENCES memos(id) ON DELETE CASCADE,
  model_id TEXT NOT NULL,
  content_hash TEXT NOT NULL,
  dims INTEGER NOT NULL,
  indexed_at TEXT NOT NULL
);
CREATE VIRTUAL TABLE IF NOT EXISTS vec_memos USING vec0(embedding float[1024] distance_metric=cosine);
)sql");
}

Result<void> add_multi_chunk_vectors(Connection& c) {
  print_progress("[Memos] Migrating schema v16\u2192v17: multi-chunk vec_memo_chunks");
  QUILLET_TRY(c.execute(R"sql(
CREATE TABLE IF NOT EXISTS memo_vec_chunk (
  vec_rowid INTEGER NOT NULL PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  chunk_index INTEGER NOT NULL,
  text TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_memo_vec_chunk_memo_id ON memo_vec_chunk(memo_id);
)sql" + std::string(kVectorTableSql)));
  return c.execute("DELETE FROM memo_embedding_meta");
}

Result<void> reset_vector_table(Connection& c, std::string_view progress_line) {
  print_progress(progress_line);
  QUILLET_TRY(c.execute("DROP TABLE IF EXISTS vec_memo_chunks"));
  QUILLET_TRY(c.execute("DELETE FROM memo_vec_chunk"));
  QUILLET_TRY(c.execute("DELETE FROM memo_embedding_meta"));
  return c.execute(std::string(kVectorTableSql));
}

Result<void> add_memo_files(Connection& c) {
  print_progress("[Memos] Migrating schema v18\u2192v19: memo_files table");
  return c.execute(R"sql(
CREATE TABLE IF NOT EXISTS memo_files (
  id TEXT PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  filename TEXT NOT NULL,
  original_name TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_memo_files_memo_id ON memo_files(memo_id);
)sql");
}

Result<void> add_memo_links(Connection& c) {
  print_progress("[Memos] Migrating schema v19\u2192v20: memo_links table + memos.external_memo");
  if (!c.prepare("SELECT external_memo FROM memos LIMIT 1")) {
    QUILLET_TRY(c.execute("ALTER TABLE memos ADD COLUMN external_memo TEXT"));
  }
  return c.execute(R"sql(
CREATE TABLE IF NOT EXISTS memo_links (
  memo_a TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  memo_b TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  PRIMARY KEY (memo_a, memo_b)
);
CREATE INDEX IF NOT EXISTS idx_memo_links_memo_b ON memo_links(memo_b);
)sql");
}

Result<void> clear_mirrored_processed_text(Connection& c) {
  print_progress("[Memos] Migrating schema \u2192v21: clear mirrored processed_text (no real LLM split)");
  return c.execute(R"sql(
UPDATE memos SET processed_text = ''
WHERE assign_to_ai = 0
  AND TRIM(COALESCE(processed_text, '')) != ''
  AND TRIM(COALESCE(processed_text, '')) = CASE
        WHEN TRIM(COALESCE(source_text, '')) != '' THEN TRIM(COALESCE(source_text, ''))
        ELSE TRIM(COALESCE(content, ''))
      END
)sql");
}

Result<void> add_last_text_layer(Connection& c) {
  print_progress("[Memos] Migrating schema \u2192v22: memos.last_text_layer");
  return add_column_if_missing(c, "memos", "last_text_layer", "TEXT NOT NULL DEFAULT 'source'");
}

Result<void> sync_content_to_active_layer(Connection& c, const ContentForTextLayer& content_for_layer) {
  if (!content_for_layer) return core::fail("The text layer rules are not available");
  print_progress("[Memos] Migrating schema \u2192v23: sync memos.content to active text layer");
  struct Row {
    std::string id;
    bool assign_to_ai = false;
    std::string source, processed, content, layer;
  };
  std::vector<Row> rows;
  auto read = QUILLET_TRY(c.prepare(
      "SELECT id, COALESCE(assign_to_ai, 0), COALESCE(source_text, ''), COALESCE(processed_text, ''), "
      "COALESCE(content, ''), COALESCE(last_text_layer, 'source') FROM memos"));
  QUILLET_TRY(read.for_each_row([&](const Statement& row) -> Result<void> {
    Row memo;
    memo.id = QUILLET_TRY(row.read<std::string>(0));
    memo.assign_to_ai = QUILLET_TRY(row.read<std::int64_t>(1)) != 0;
    memo.source = QUILLET_TRY(row.read<std::string>(2));
    memo.processed = QUILLET_TRY(row.read<std::string>(3));
    memo.content = QUILLET_TRY(row.read<std::string>(4));
    memo.layer = QUILLET_TRY(row.read<std::string>(5));
    rows.push_back(std::move(memo));
    return {};
  }));
  auto update = QUILLET_TRY(c.prepare("UPDATE memos SET content = ?1 WHERE id = ?2"));
  for (const auto& row : rows) {
    std::string active = content_for_layer(row.assign_to_ai, row.content, row.source, row.processed, row.layer);
    if (active == row.content) continue;
    update.reset();
    QUILLET_TRY(update.bind_all(active, row.id));
    QUILLET_TRY(update.step());
  }
  return {};
}

Result<void> add_last_opened_at(Connection& c) {
  print_progress("[Memos] Migrating schema v24\u2192v25: document last_opened_at");
  QUILLET_TRY(add_column_if_missing(c, "memos", "last_opened_at", "TEXT"));
  QUILLET_TRY(add_column_if_missing(c, "agent_reports", "last_opened_at", "TEXT"));
  QUILLET_TRY(c.execute(R"sql(
CREATE TABLE IF NOT EXISTS memo_instance_opens (
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  instance_date TEXT NOT NULL,
  last_opened_at TEXT NOT NULL,
  PRIMARY KEY (memo_id, instance_date)
);
CREATE INDEX IF NOT EXISTS idx_memo_instance_opens_at ON memo_instance_opens(last_opened_at DESC);
CREATE INDEX IF NOT EXISTS idx_memos_last_opened_at ON memos(last_opened_at DESC);
CREATE INDEX IF NOT EXISTS idx_agent_reports_last_opened_at ON agent_reports(last_opened_at DESC);
)sql"));
  auto st = QUILLET_TRY(c.prepare("DELETE FROM list_filter_prefs WHERE key = ?1"));
  QUILLET_TRY(st.bind_all("sidebar-nav-v1"));
  QUILLET_TRY(st.step());
  return {};
}

Result<void> fold_saved_memo_layers(Connection& c) {
  print_progress("[Memos] Migrating schema v25\u2192v26: fold saved memo layers");
  // Fast records keep their layers and stay in the full-text index: its triggers index every memo, so an entry
  // taken out here would be deleted a second time by the next update of that memo, which corrupts the index.
  // The search leaves fast records out by their flag.
  return c.execute(fmt::format(R"sql(
UPDATE memos SET
  source_text = CASE WHEN content != '' THEN content ELSE processed_text END,
  content = CASE WHEN content != '' THEN content ELSE processed_text END,
  processed_text = '',
  last_text_layer = 'source'
WHERE processed_text <> '' AND NOT {}
)sql",
                               kConfigMarksFastRecord));
}

Result<void> add_fast_record_flag(Connection& c) {
  print_progress("[Memos] Migrating schema v26\u2192v27: is_fast_record column");
  QUILLET_TRY(add_column_if_missing(c, "memos", "is_fast_record", "INTEGER NOT NULL DEFAULT 0"));
  // The flag update fires the update trigger for every fast record, which deletes the record's entry from the
  // full-text index before adding it again. A database stored at version 26 lacks those entries (the v25->v26
  // step of earlier releases took fast records out), so the index is first rebuilt from the memos table; it
  // then holds every memo, as its triggers expect.
  QUILLET_TRY(c.execute("INSERT INTO memos_fts(memos_fts) VALUES('rebuild')"));
  return c.execute(fmt::format(
      "UPDATE memos SET is_fast_record = 1 WHERE {} AND COALESCE(is_fast_record, 0) = 0", kConfigMarksFastRecord));
}

Result<void> cleanup_dead_tables(Connection& c) {
  print_progress("[Memos] Migrating schema v27\u2192v28: cleanup (dead tables, history_row_id collapse)");
  if (QUILLET_TRY(column_exists(c, "memos", "history_row_id"))) {
    QUILLET_TRY(collapse_history_row_ids(c));
    QUILLET_TRY(c.execute("ALTER TABLE memos DROP COLUMN history_row_id"));
  }
  if (QUILLET_TRY(column_exists(c, "memos", "last_llm_config_json")))
    QUILLET_TRY(c.execute("ALTER TABLE memos DROP COLUMN last_llm_config_json"));
  if (QUILLET_TRY(column_exists(c, "memo_embedding_meta", "dims")))
    QUILLET_TRY(c.execute("ALTER TABLE memo_embedding_meta DROP COLUMN dims"));
  if (QUILLET_TRY(column_exists(c, "memo_embedding_meta", "indexed_at")))
    QUILLET_TRY(c.execute("ALTER TABLE memo_embedding_meta DROP COLUMN indexed_at"));
  return c.execute("DROP TABLE IF EXISTS vec_memos; DROP TABLE IF EXISTS app_meta; DROP TABLE IF EXISTS session_messages;");
}

Result<void> add_last_edited_at(Connection& c) {
  print_progress("[Memos] Migrating schema v28\u2192v29: memos.last_edited_at");
  return add_column_if_missing(c, "memos", "last_edited_at", "TEXT");
}

Result<void> add_vector_chunk_text(Connection& c) {
  print_progress("[Memos] Migrating schema v29\u2192v30: memo_vec_chunk.text");
  return add_column_if_missing(c, "memo_vec_chunk", "text", "TEXT NOT NULL DEFAULT ''");
}

Result<void> run_early_steps(Connection& c, int from_version, const MigrationServices& services) {
  auto from = [&](int source_version) { return source_version >= from_version; };
  if (from(14) && QUILLET_TRY(table_exists(c, "agent_reports")))
    QUILLET_TRY(slim_agent_report_contexts(c, services.rewrite_agent_task_context));
  if (from(15)) QUILLET_TRY(add_memo_embeddings(c));
  if (from(16)) QUILLET_TRY(add_multi_chunk_vectors(c));
  if (from(17)) QUILLET_TRY(reset_vector_table(c, "[Memos] Migrating schema v17\u2192v18: vec_memo_chunks dim 1024"));
  if (from(18)) QUILLET_TRY(add_memo_files(c));
  if (from(19)) QUILLET_TRY(add_memo_links(c));
  if (from(20)) QUILLET_TRY(clear_mirrored_processed_text(c));
  if (from(21)) QUILLET_TRY(add_last_text_layer(c));
  if (from(22)) QUILLET_TRY(sync_content_to_active_layer(c, services.content_for_text_layer));
  if (from(23))
    QUILLET_TRY(reset_vector_table(c, "[Memos] Migrating schema \u2192v24: vec_memo_chunks dim 1024 (0.6B model)"));
  if (from(24)) QUILLET_TRY(add_last_opened_at(c));
  if (from(25)) QUILLET_TRY(fold_saved_memo_layers(c));
  if (from(26)) QUILLET_TRY(add_fast_record_flag(c));
  if (from(27)) QUILLET_TRY(cleanup_dead_tables(c));
  if (from(28)) QUILLET_TRY(add_last_edited_at(c));
  if (from(29)) QUILLET_TRY(add_vector_chunk_text(c));
  return {};
}

}  // namespace quillet::memos
