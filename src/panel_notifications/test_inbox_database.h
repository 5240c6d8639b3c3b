// Test support of the inbox: the tables the inbox reads and writes, with the delete triggers that clear inbox rows
// of deleted memos and plans, on a private in-memory connection or inside a test AppDatabase.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/sqlite.h"
#include "core/time.h"
#include "panel_notifications/services.h"

namespace quillet::panel_notifications::test_support {

inline constexpr const char* kInboxSchema = R"sql(
PRAGMA foreign_keys=ON;
CREATE TABLE IF NOT EXISTS tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE NOT NULL, color TEXT);
CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE NOT NULL, color TEXT);
CREATE TABLE IF NOT EXISTS memos (
  id TEXT PRIMARY KEY, content TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL,
  is_fast_record INTEGER NOT NULL DEFAULT 0, source_text TEXT NOT NULL DEFAULT '',
  processed_text TEXT NOT NULL DEFAULT '', last_text_layer TEXT NOT NULL DEFAULT 'source', source_type TEXT,
  pipeline_session_id TEXT, is_viewed INTEGER NOT NULL DEFAULT 0, config_json TEXT NOT NULL DEFAULT '{}',
  memo_completed_at TEXT, error_message TEXT, transcription_duration_ms INTEGER, llm_duration_ms INTEGER,
  completion_status TEXT);
CREATE TABLE IF NOT EXISTS memo_tags (memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE, PRIMARY KEY (memo_id, tag_id));
CREATE TABLE IF NOT EXISTS memo_categories (memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE, PRIMARY KEY (memo_id, category_id));
CREATE TABLE IF NOT EXISTS document_label_ids (kind TEXT NOT NULL, portable_id TEXT NOT NULL,
  local_id INTEGER NOT NULL, PRIMARY KEY (kind, portable_id));
CREATE TABLE IF NOT EXISTS memo_selections (id TEXT PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE, selected_text TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS memo_selection_connections (
  selection_a_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  selection_b_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  PRIMARY KEY (selection_a_id, selection_b_id));
CREATE TABLE IF NOT EXISTS memo_plans (id TEXT PRIMARY KEY,
  owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE, selection_id TEXT, kind TEXT NOT NULL,
  due_date TEXT, custom_action_text TEXT, created_at TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS memo_plan_alerts (id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE, minutes_before INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS memo_plan_recurrence (id INTEGER PRIMARY KEY AUTOINCREMENT,
  plan_id TEXT UNIQUE NOT NULL REFERENCES memo_plans(id) ON DELETE CASCADE, recurrence_type TEXT NOT NULL,
  interval_value INTEGER NOT NULL DEFAULT 1, custom_unit TEXT, end_date TEXT, max_occurrences INTEGER);
CREATE TABLE IF NOT EXISTS agent_reports (id TEXT PRIMARY KEY, session_id TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'active', created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  is_deferred INTEGER NOT NULL DEFAULT 0, is_viewed INTEGER NOT NULL DEFAULT 0, error_message TEXT,
  user_request TEXT, memo_id TEXT, plan_id TEXT, instance_date TEXT, context_json TEXT,
  messages TEXT NOT NULL DEFAULT '[]');
CREATE TABLE IF NOT EXISTS panel_notifications (id TEXT PRIMARY KEY, memo_id TEXT NOT NULL, report_id TEXT,
  plan_id TEXT, instance_date TEXT, created_at TEXT NOT NULL, viewed_at TEXT, failed_at TEXT, error_message TEXT,
  dismissed_at TEXT);
CREATE TEMP TRIGGER IF NOT EXISTS local_memo_cleanup AFTER DELETE ON memos BEGIN
  DELETE FROM panel_notifications WHERE memo_id=OLD.id;
END;
CREATE TEMP TRIGGER IF NOT EXISTS local_plan_cleanup AFTER DELETE ON memo_plans BEGIN
  DELETE FROM panel_notifications WHERE plan_id=OLD.id AND report_id IS NULL;
END;
)sql";

inline core::Result<void> create_inbox_schema(core::Connection& c) { return c.execute(kInboxSchema); }

inline core::Connection open_inbox_database() {
  auto c = core::Connection::open(":memory:");
  EXPECT_TRUE(c.has_value());
  EXPECT_TRUE(create_inbox_schema(*c).has_value());
  return std::move(*c);
}

// Runs fixed SQL; fails the test on an error.
inline void exec(core::Connection& c, const std::string& sql) {
  auto done = c.execute(sql);
  ASSERT_TRUE(done.has_value()) << done.error().message() << "\n" << sql;
}

// The first column of every row, NULL as "<null>", as one text joined by ",".
inline std::string column(core::Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.has_value()) << sql;
  if (!st) return "<error>";
  std::string out;
  auto done = st->for_each_row([&](const core::Statement& s) {
    if (!out.empty()) out += ",";
    out += s.is_null(0) ? std::string("<null>") : s.column_text(0);
  });
  EXPECT_TRUE(done.has_value()) << sql;
  return out;
}

// Milliseconds since the epoch of an RFC 3339 text; fails the test when it does not parse.
inline std::int64_t ms_of(const std::string& text) {
  auto t = core::parse_rfc3339(text);
  EXPECT_TRUE(t.has_value()) << text;
  if (!t) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(t->time_since_epoch()).count();
}

// Services whose document checksum of a memo is its content (none for a missing memo), so that editing a memo
// changes the revisions built on it.
inline InboxServices content_checksum_services() {
  InboxServices services;
  services.note_document_checksum = [](core::Connection& c,
                                       std::string_view id) -> core::Result<std::optional<std::string>> {
    auto st = QUILLET_TRY(c.prepare("SELECT content FROM memos WHERE id=?1"));
    QUILLET_TRY(st.bind_all(id));
    return st.query_one([](const core::Statement& s) { return s.column_text(0); });
  };
  return services;
}

}  // namespace quillet::panel_notifications::test_support
