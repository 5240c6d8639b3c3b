#include "settings/settings_store.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"

namespace quillet::settings {
namespace {

namespace fs = std::filesystem;

core::Result<void> create_settings_table(core::Connection& c) {
  return c.execute("CREATE TABLE app_settings (id TEXT PRIMARY KEY, settings_json TEXT NOT NULL)");
}

using quillet::test_support::EnvGuard;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

db::DocumentStoreHooks ready_store() { return {[] { return true; }, {}, {}}; }

// A database of the test's own, the home and data folders in a temporary directory, and no data directory
// override. The earlier installation's file, when a test writes one, is `xdg/quillet/settings.json`.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", (root_ / "home").string());
    env_.set("XDG_DATA_HOME", (root_ / "xdg").string());
    env_.set("QUILLET_DATA_DIR", std::nullopt);
    ASSERT_TRUE(database_.init(root_ / "db", &create_settings_table).has_value());
    database_.set_document_store_hooks(ready_store());
  }

  fs::path default_file() const { return root_ / "xdg" / "quillet" / "settings.json"; }

  std::optional<std::string> row() {
    auto text = database_.with_connection([](core::Connection& c) -> core::Result<std::optional<std::string>> {
      auto statement = QUILLET_TRY(c.prepare("SELECT settings_json FROM app_settings WHERE id = 'default'"));
      return statement.query_one([](const core::Statement& s) { return s.column_text(0); });
    });
    EXPECT_TRUE(text.has_value());
    return text.value_or(std::nullopt);
  }
  void set_row(const std::optional<std::string>& text) {
    auto done = database_.with_connection([&](core::Connection& c) -> core::Result<void> {
      QUILLET_TRY(c.execute("DELETE FROM app_settings"));
      if (!text) return {};
      auto statement = QUILLET_TRY(c.prepare("INSERT INTO app_settings (id, settings_json) VALUES ('default', ?1)"));
      QUILLET_TRY(statement.bind_text(1, *text));
      QUILLET_TRY(statement.step());
      return {};
    });
    ASSERT_TRUE(done.has_value());
  }

  quillet::test_support::TempDir dir_{"settings"};
  const fs::path root_ = dir_.path();
  EnvGuard env_;
  db::AppDatabase database_;
};

AppSettings three_key_settings() {
  AppSettings s;
  s.use_style = true;
  s.hotkey = "Ctrl+Alt+X";
  s.max_llm_slots = 4;
  return s;
}
constexpr const char* kThreeKeyFile = R"({"useStyle":true,"hotkey":"Ctrl+Alt+X","maxLlmSlots":4})";

TEST_F(SettingsStoreTest, LoadFromRowOrMigrateEarlierFile) {
  AppSettings focused;
  focused.focus_on_complete = true;
  struct Case {
    const char* name;
    std::optional<std::string> row;   // before the load; none: no row
    std::optional<std::string> file;  // the earlier installation's settings.json; none: no file
    std::optional<AppSettings> expected;  // none: the load fails with `error_prefix`
    const char* error_prefix;
  };
  const Case cases[] = {
      {"row {} is the default record", "{}", kThreeKeyFile, default_app_settings(), ""},
      {"a row wins over the file", R"({"focusOnComplete":true})", kThreeKeyFile, focused, ""},
      {"row that is not JSON", "not json", kThreeKeyFile, std::nullopt, "Failed to parse app_settings JSON: "},
      {"row with a wrong type", R"({"useStyle":1})", std::nullopt, std::nullopt,
       "Failed to parse app_settings JSON: invalid type: integer `1`, expected a boolean"},
      {"no row, no file", std::nullopt, std::nullopt, default_app_settings(), ""},
      {"no row, file not JSON", std::nullopt, "{\"useStyle\":tru", default_app_settings(), ""},
      {"no row, file with a wrong type", std::nullopt, R"({"useStyle":true,"maxAsrSlots":-1})",
       default_app_settings(), ""},
      {"no row, file not UTF-8", std::nullopt, "{\"hotkey\":\"\xff\"}", default_app_settings(), ""},
      {"no row, file with three keys", std::nullopt, kThreeKeyFile, three_key_settings(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_row(c.row);
    fs::remove(default_file());
    if (c.file) write_file(default_file(), *c.file);

    auto loaded = load_app_settings(database_);
    if (c.expected) {
      ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
      EXPECT_EQ(*loaded, *c.expected);
      // A stored row is returned as it is and never rewritten; a migrated record is stored in full.
      EXPECT_EQ(row(), c.row ? *c.row : write_app_settings_json(*c.expected));
    } else {
      ASSERT_FALSE(loaded.has_value());
      EXPECT_TRUE(loaded.error().message().starts_with(c.error_prefix)) << loaded.error().message();
      EXPECT_EQ(loaded.error().cause(), nullptr);
      EXPECT_EQ(row(), c.row);
    }
    if (c.file) {
      EXPECT_EQ(read_file(default_file()), *c.file);
    }
  }
}

TEST_F(SettingsStoreTest, BadRowIsReplacedByTheNextSave) {
  set_row("{oops");
  ASSERT_FALSE(load_app_settings(database_).has_value());
  ASSERT_TRUE(save_app_settings(database_, three_key_settings()).has_value());
  EXPECT_EQ(row(), write_app_settings_json(three_key_settings()));
  auto loaded = load_app_settings(database_);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, three_key_settings());
}

TEST_F(SettingsStoreTest, EarlierFileIsReadAgainOnlyWhenTheRowGoesMissing) {
  write_file(default_file(), kThreeKeyFile);
  ASSERT_EQ(load_app_settings(database_).value(), three_key_settings());

  write_file(default_file(), R"({"keepStandbySlots":false})");
  EXPECT_EQ(load_app_settings(database_).value(), three_key_settings());

  set_row(std::nullopt);
  AppSettings no_standby;
  no_standby.keep_standby_slots = false;
  EXPECT_EQ(load_app_settings(database_).value(), no_standby);
  EXPECT_EQ(row(), write_app_settings_json(no_standby));
}

TEST_F(SettingsStoreTest, DataDirOverrideDecidesWhereTheEarlierFileIs) {
  const fs::path with_file = root_ / "override";
  const fs::path without_file = root_ / "empty-override";
  fs::create_directories(without_file);
  write_file(with_file / "settings.json", R"({"focusOnRecording":true})");
  write_file(default_file(), kThreeKeyFile);
  // The home folder's own data folder must not be consulted either.
  write_file(root_ / "home" / ".local" / "share" / "quillet" / "settings.json", R"({"useTranslate":true})");
  AppSettings from_override;
  from_override.focus_on_recording = true;

  struct Case {
    const char* name;
    std::optional<std::string> override_dir;
    AppSettings expected;
  };
  const Case cases[] = {
      {"override with a file", with_file.string(), from_override},
      {"override padded with white space", " \t" + with_file.string() + " \n", from_override},
      {"override without a file gives the default", without_file.string(), default_app_settings()},
      {"blank override counts as unset", "  \t ", three_key_settings()},
      {"empty override counts as unset", "", three_key_settings()},
      {"no override", std::nullopt, three_key_settings()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.set("QUILLET_DATA_DIR", c.override_dir);
    set_row(std::nullopt);
    auto loaded = load_app_settings(database_);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, c.expected);
  }
}

TEST_F(SettingsStoreTest, StorageGates) {
  struct Case {
    const char* name;
    bool ready;
    bool open;
    const char* replay_error;
    const char* commit_error;
    const char* expected;
  };
  const Case cases[] = {
      {"document store not ready", false, true, nullptr, nullptr, db::kStorageBlocked},
      {"database not opened", true, false, nullptr, nullptr, db::kNotInitialized},
      {"pending commit cannot be replayed", true, true, "Pending document commit failed", nullptr,
       "Document store: Pending document commit failed"},
      {"document commit fails", true, true, nullptr, "Document publication failed", "Document publication failed"},
  };
  const std::string stored = R"({"hotkey":"F5"})";
  write_file(default_file(), kThreeKeyFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> rows[] = {stored, std::nullopt};
    for (const std::optional<std::string>& before : rows) {
      SCOPED_TRACE(before ? "with a row" : "without a row");
      set_row(before);
      db::AppDatabase closed;
      db::AppDatabase& database = c.open ? database_ : closed;
      db::DocumentStoreHooks hooks;
      hooks.ready = [&c] { return c.ready; };
      hooks.replay_pending_commit = [&c](core::Connection&) -> core::Result<void> {
        if (c.replay_error) return core::fail(core::Error(c.replay_error).wrap("Document store"));
        return {};
      };
      hooks.commit_changes = [&c](core::Connection&) -> core::Result<void> {
        if (c.commit_error) return core::fail(c.commit_error);
        return {};
      };
      database.set_document_store_hooks(hooks);

      auto loaded = load_app_settings(database);
      ASSERT_FALSE(loaded.has_value());
      auto saved = save_app_settings(database, three_key_settings());
      ASSERT_FALSE(saved.has_value());
      database_.set_document_store_hooks(ready_store());

      // One plain message, without causes.
      EXPECT_EQ(loaded.error().message(), c.expected);
      EXPECT_EQ(saved.error().message(), c.expected);
      EXPECT_EQ(saved.error().cause(), nullptr);
      if (c.commit_error) {
        // The statements ran in autocommit mode before the document commit failed: the save's row stays.
        EXPECT_EQ(row(), write_app_settings_json(three_key_settings()));
      } else {
        EXPECT_EQ(row(), before);
      }
    }
  }
}

}  // namespace
}  // namespace quillet::settings
