#include "settings/theme_store.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"

namespace quillet::settings {
namespace {

using ThemeJson = nlohmann::json;

constexpr const char* kDefaultThemeText =
    R"({"hue":230.0,"saturation":0.6,"mode":"dark","customHue":null,"customSaturation":null})";
// The row as SQL literals, as quote() writes them.
constexpr const char* kDefaultThemeRow = "230.0|0.6|'dark'|NULL|NULL";

core::Result<void> create_theme_table(core::Connection& c) {
  return c.execute(
      "CREATE TABLE app_theme (id TEXT PRIMARY KEY, hue REAL NOT NULL, saturation REAL NOT NULL, mode TEXT NOT NULL, "
      "custom_hue REAL, custom_saturation REAL)");
}

// A database of the test's own with the theme table; the document store counts as ready, and its commit step
// fails while `commit_failure` is set.
class ThemeStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(database_.init(dir_.path(), &create_theme_table).has_value());
    database_.set_document_store_hooks({[this] { return store_ready_; },
                                        {},
                                        [this](core::Connection&) -> core::Result<void> {
                                          if (commit_failure_) return core::fail(*commit_failure_);
                                          return {};
                                        }});
  }

  void exec(const std::string& sql) {
    auto done = database_.with_connection([&](core::Connection& c) { return c.execute(sql); });
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
  }

  // The stored row as "hue|saturation|mode|custom_hue|custom_saturation" of SQL literals; none without a row.
  std::optional<std::string> row() {
    auto text = database_.with_connection([](core::Connection& c) -> core::Result<std::optional<std::string>> {
      auto statement = QUILLET_TRY(
          c.prepare("SELECT quote(hue)||'|'||quote(saturation)||'|'||quote(mode)||'|'||quote(custom_hue)||'|'||"
                    "quote(custom_saturation) FROM app_theme WHERE id = 'default'"));
      return statement.query_one([](const core::Statement& s) { return s.column_text(0); });
    });
    EXPECT_TRUE(text.has_value());
    return text.value_or(std::nullopt);
  }

  quillet::test_support::TempDir dir_{"theme-store"};
  db::AppDatabase database_;
  bool store_ready_ = true;
  std::optional<std::string> commit_failure_;
};

TEST_F(ThemeStoreTest, LoadAnswersTheStoredRowOrPutsTheDefaultInPlace) {
  struct Case {
    const char* name;
    const char* stored;  // the VALUES of the row, or nullptr for none
    const char* answer;
    const char* row_after;
  };
  const std::vector<Case> cases = {
      {"no row", nullptr, kDefaultThemeText, kDefaultThemeRow},
      {"unset theme", "0, 0, '', NULL, NULL", kDefaultThemeText, kDefaultThemeRow},
      {"zero hue and saturation with a mode", "0, 0, 'light', NULL, NULL",
       R"({"hue":0.0,"saturation":0.0,"mode":"light","customHue":null,"customSaturation":null})",
       "0.0|0.0|'light'|NULL|NULL"},
      {"zero theme with a custom hue", "0, 0, '', 5, NULL",
       R"({"hue":0.0,"saturation":0.0,"mode":"","customHue":5.0,"customSaturation":null})", "0.0|0.0|''|5.0|NULL"},
      {"stored theme", "12.5, 1, 'light', 7, 0.25",
       R"({"hue":12.5,"saturation":1.0,"mode":"light","customHue":7.0,"customSaturation":0.25})",
       "12.5|1.0|'light'|7.0|0.25"},
      {"infinite hue", "1e999, 0.5, 'dark', NULL, -1e999",
       R"({"hue":null,"saturation":0.5,"mode":"dark","customHue":null,"customSaturation":null})",
       "Inf|0.5|'dark'|NULL|-Inf"},
      // A row that does not read is answered as the default theme and left as it is.
      {"hue as text", "'warm', 0.5, 'dark', NULL, NULL", kDefaultThemeText, "'warm'|0.5|'dark'|NULL|NULL"},
      {"mode as a blob", "10, 0.5, X'07', NULL, NULL", kDefaultThemeText, "10.0|0.5|X'07'|NULL|NULL"},
      {"custom saturation as text", "10, 0.5, 'dark', NULL, 'x'", kDefaultThemeText, "10.0|0.5|'dark'|NULL|'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM app_theme");
    if (c.stored != nullptr) exec(std::string("INSERT INTO app_theme VALUES ('default', ") + c.stored + ")");
    auto answer = load_app_theme_cmd(database_);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(row(), c.row_after);
  }
}

TEST_F(ThemeStoreTest, SaveStoresTheReadThemeAndLoadGivesItBack) {
  struct Case {
    ThemeJson theme;
    const char* row_after;
  };
  const std::vector<Case> cases = {
      {ThemeJson::object(), kDefaultThemeRow},
      {{{"customHue", 12.5}}, "230.0|0.6|'dark'|12.5|NULL"},
      {{{"hue", 200}, {"accent", "x"}, {"customSaturation", nullptr}}, "200.0|0.6|'dark'|NULL|NULL"},
      {{{"hue", 1}, {"saturation", 0}, {"mode", "light"}, {"customHue", 2}, {"customSaturation", 3}},
       "1.0|0.0|'light'|2.0|3.0"},
      {ThemeJson::array({10, 0.5, "light", nullptr, 7}), "10.0|0.5|'light'|NULL|7.0"},
      // Stored as given; only a load turns the unset theme into the default one.
      {{{"hue", 0}, {"saturation", 0}, {"mode", ""}}, "0.0|0.0|''|NULL|NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme.dump());
    auto saved = save_app_theme_cmd(database_, ThemeJson{{"theme", c.theme}, {"other", 1}});
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(*saved, "null");
    EXPECT_EQ(row(), c.row_after);
  }
  ASSERT_TRUE(save_app_theme_cmd(database_, ThemeJson{{"theme", {{"hue", 3.5}, {"mode", "sepia"}}}}).has_value());
  EXPECT_EQ(load_app_theme_cmd(database_).value_or(""),
            R"({"hue":3.5,"saturation":0.6,"mode":"sepia","customHue":null,"customSaturation":null})");
}

TEST_F(ThemeStoreTest, SaveRefusesAnUnreadableThemeAndStoresNothing) {
  struct Case {
    ThemeJson args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {ThemeJson::object(), "command save_app_theme_cmd missing required key theme"},
      {ThemeJson{{"Theme", ThemeJson::object()}}, "command save_app_theme_cmd missing required key theme"},
      {ThemeJson{{"theme", {{"mode", 5}}}}, "invalid type: integer `5`, expected a string"},
      {ThemeJson{{"theme", {{"hue", nullptr}}}}, "invalid type: null, expected f64"},
      {ThemeJson{{"theme", {{"customHue", "1"}}}}, "invalid type: string \"1\", expected f64"},
      {ThemeJson{{"theme", "dark"}}, "invalid type: string \"dark\", expected struct AppThemeRow"},
      {ThemeJson{{"theme", ThemeJson::array({1, 2, "m"})}}, "invalid length 3, expected struct AppThemeRow with 5 elements"},
  };
  exec("INSERT INTO app_theme VALUES ('default', 1, 2, 'kept', NULL, NULL)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto saved = save_app_theme_cmd(database_, c.args);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), std::string("invalid args `theme` for command `save_app_theme_cmd`: ") + c.reason);
    EXPECT_EQ(row(), "1.0|2.0|'kept'|NULL|NULL");
  }
}

TEST_F(ThemeStoreTest, StorageFailuresAreAnsweredWithTheirOwnMessage) {
  struct Case {
    const char* name;
    bool store_ready;
    const char* commit_failure;  // nullptr: the commit step succeeds
    bool drop_table;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"document store not ready", false, nullptr, false, db::kStorageBlocked},
      {"document commit fails", true, "Document commit failed", false, "Document commit failed"},
      {"no theme table", true, nullptr, true, "no such table: app_theme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_ready_ = c.store_ready;
    commit_failure_ = c.commit_failure ? std::optional<std::string>(c.commit_failure) : std::nullopt;
    if (c.drop_table) exec("DROP TABLE app_theme");
    auto loaded = load_app_theme_cmd(database_);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), c.message);
    auto saved = save_app_theme_cmd(database_, ThemeJson{{"theme", ThemeJson::object()}});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), c.message);
  }

  db::AppDatabase closed;
  closed.set_document_store_hooks({[] { return true; }, {}, {}});
  EXPECT_EQ(load_app_theme_cmd(closed), CommandAnswer(std::unexpect, db::kNotInitialized));
  EXPECT_EQ(save_app_theme_cmd(closed, ThemeJson{{"theme", ThemeJson::object()}}),
            CommandAnswer(std::unexpect, db::kNotInitialized));
}

}  // namespace
}  // namespace quillet::settings
