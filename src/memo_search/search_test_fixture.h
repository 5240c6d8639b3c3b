// Test support for the memo search: an application database in a temporary folder with the current schema and
// a ready document store, and small writers of memos, labels and plans.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/memo_loading.h"
#include "memos/migrations/driver.h"

namespace quillet::memo_search::search_fixture {

namespace fs = std::filesystem;
using Opt = std::optional<std::string>;

using quillet::test_support::ZoneGuard;

struct MemoSpec {
  std::string id;
  std::string created_at = "2024-05-01T10:00:00.000Z";
  std::string content = "";
  std::string title = "";
  bool fast = false;
  bool pinned = false;
  Opt source_type = std::nullopt;
};

class SearchDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = database_.init(dir_.path(), &memos::bootstrap_schema);
    ASSERT_TRUE(opened.has_value()) << opened.error().full_text();
    database_.set_document_store_hooks({[] { return true; }, {}, {}});
  }

  // Runs fn(Connection&) -> Result<T> through the storage gate.
  template <class F>
  auto with_db(F&& fn) {
    return database_.with_storage(std::forward<F>(fn));
  }

  void sql(const std::string& text) {
    auto done = database_.with_connection([&](core::Connection& c) { return c.execute(text); });
    ASSERT_TRUE(done.has_value()) << text << ": " << done.error().full_text();
  }

  // Runs one statement with text parameters ?1, ?2, ...
  void run(const std::string& text, const std::vector<Opt>& values) {
    auto done = database_.with_connection([&](core::Connection& c) -> core::Result<void> {
      auto st = QUILLET_TRY(c.prepare(text));
      for (std::size_t i = 0; i < values.size(); ++i) QUILLET_TRY(st.bind(static_cast<int>(i) + 1, values[i]));
      QUILLET_TRY(st.step());
      return {};
    });
    ASSERT_TRUE(done.has_value()) << text << ": " << done.error().full_text();
  }

  void memo(const MemoSpec& m) {
    run("INSERT INTO memos (id, content, title, created_at, is_fast_record, is_pinned, source_type) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        {m.id, m.content, m.title, m.created_at, m.fast ? "1" : "0", m.pinned ? "1" : "0", m.source_type});
  }

  std::int64_t label(const char* table, const std::string& name, Opt color = std::nullopt) {
    run(std::string("INSERT INTO ") + table + " (name, color) VALUES (?1, ?2)", {name, color});
    auto id = database_.with_connection(
        [&](core::Connection& c) -> core::Result<std::int64_t> { return c.last_insert_rowid(); });
    return *id;
  }
  std::int64_t tag(const std::string& name, Opt color = std::nullopt) { return label("tags", name, color); }
  std::int64_t category(const std::string& name) { return label("categories", name); }
  void tag_memo(const std::string& memo_id, std::int64_t tag_id) {
    run("INSERT INTO memo_tags (memo_id, tag_id) VALUES (?1, ?2)", {memo_id, std::to_string(tag_id)});
  }
  void categorize(const std::string& memo_id, std::int64_t category_id) {
    run("INSERT INTO memo_categories (memo_id, category_id) VALUES (?1, ?2)", {memo_id, std::to_string(category_id)});
  }

  void plan(const std::string& id, const std::string& memo_id, const std::string& kind, Opt due,
            const std::string& created_at = "2024-01-01T00:00:00Z") {
    run("INSERT INTO memo_plans (id, owner_memo_id, kind, due_date, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
        {id, memo_id, kind, due, created_at});
  }
  void recurrence(const std::string& plan_id, const std::string& type, int interval = 1, Opt end_date = std::nullopt) {
    run("INSERT INTO memo_plan_recurrence (plan_id, recurrence_type, interval_value, end_date) VALUES (?1, ?2, ?3, ?4)",
        {plan_id, type, std::to_string(interval), end_date});
  }
  void alert(const std::string& plan_id, int minutes_before) {
    run("INSERT INTO memo_plan_alerts (plan_id, minutes_before) VALUES (?1, ?2)",
        {plan_id, std::to_string(minutes_before)});
  }

  static std::vector<std::string> ids(const std::vector<documents::MemoRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.memo.id);
    return out;
  }

  quillet::test_support::TempDir dir_{"search"};
  db::AppDatabase database_;
};

}  // namespace quillet::memo_search::search_fixture
