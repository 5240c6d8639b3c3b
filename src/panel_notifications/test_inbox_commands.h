// Test support of the inbox commands: a test database behind the storage gate, a document store folder, and
// recorded services (events, editor, publication) with switches for their failures.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "panel_notifications/services.h"
#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications::test_support {

class InboxCommandHarness {
 public:
  InboxCommandHarness() {
    EXPECT_TRUE(database.init(dir.path(), &create_inbox_schema).has_value());
    std::filesystem::create_directories(store);
    database.set_document_store_hooks(db::DocumentStoreHooks{[this] { return ready; },
                                                             [this](core::Connection&) -> core::Result<void> {
                                                               trace.push_back("replay");
                                                               return {};
                                                             },
                                                             [this](core::Connection&) -> core::Result<void> {
                                                               trace.push_back("commit");
                                                               return {};
                                                             }});
    InboxServices s = content_checksum_services();
    s.document_store_root = [this]() -> std::optional<std::filesystem::path> { return store; };
    s.publish_documents = [this](core::Connection& c, const std::vector<DocumentFile>& files) -> core::Result<void> {
      trace.push_back("publish:" + std::to_string(files.size()));
      for (const DocumentFile& f : files) {
        std::filesystem::create_directories((store / f.path).parent_path());
        QUILLET_TRY(core::write_file_atomically(store / f.path, *f.content));
      }
      if (break_commit) QUILLET_TRY(c.execute("INSERT INTO commit_guard VALUES('no such memo')"));
      if (fail_publication) return core::fail("publication failed");
      return {};
    };
    s.mark_document_commit_pending = [this] { trace.push_back("pending"); };
    s.cleanup_device_commits = [this](core::Connection&) { trace.push_back("cleanup"); };
    s.check_editor_state = [this](std::string_view memo) -> core::Result<void> {
      asked.push_back(std::string(memo));
      if (on_editor_check) return on_editor_check(std::string(memo));
      return {};
    };
    s.emit_event = [this](std::string_view name, const nlohmann::json* payload) {
      events.push_back(std::string(name) + (payload ? "=" + payload->dump() : ""));
    };
    s.set_app_theme = [this](bool light) { events.push_back(light ? "theme=light" : "theme=dark"); };
    services.emplace(std::move(s));
    run("CREATE TABLE commit_guard(memo_id TEXT REFERENCES memos(id) DEFERRABLE INITIALLY DEFERRED)");
  }

  void run(const std::string& sql) {
    auto done = database.with_connection([&](core::Connection& c) { return c.execute(sql); });
    ASSERT_TRUE(done.has_value()) << done.error().message() << "\n" << sql;
  }
  std::string query(const std::string& sql) {
    return *database.with_connection(
        [&](core::Connection& c) -> core::Result<std::string> { return test_support::column(c, sql); });
  }

  quillet::test_support::EnvGuard tz{"TZ", "UTC"};
  quillet::test_support::TempDir dir{"inbox-commands"};
  std::filesystem::path store = dir.path() / "document-store";
  db::AppDatabase database;
  bool ready = true;
  bool fail_publication = false;
  bool break_commit = false;
  std::function<core::Result<void>(const std::string&)> on_editor_check;
  std::vector<std::string> trace, asked, events;
  std::optional<ScopedInboxServices> services;
};

}  // namespace quillet::panel_notifications::test_support
