#include "settings/theme_store.h"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/command_args.h"
#include "core/json/codec_io.h"
#include "core/json/members.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "db/db.h"

namespace quillet::settings {

namespace {

constexpr const char* kSelectTheme =
    "SELECT hue, saturation, mode, custom_hue, custom_saturation FROM app_theme WHERE id = 'default'";
constexpr const char* kInsertDefaultTheme =
    "INSERT OR IGNORE INTO app_theme (id, hue, saturation, mode, custom_hue, custom_saturation) "
    "VALUES ('default', ?1, ?2, ?3, NULL, NULL)";
constexpr const char* kResetTheme = "UPDATE app_theme SET hue = ?1, saturation = ?2, mode = ?3 WHERE id = 'default'";
constexpr const char* kReplaceTheme =
    "INSERT OR REPLACE INTO app_theme (id, hue, saturation, mode, custom_hue, custom_saturation) "
    "VALUES ('default', ?1, ?2, ?3, ?4, ?5)";

bool is_number(const core::Statement& s, int column) {
  const core::ColumnType type = s.column_type(column);
  return type == core::ColumnType::real || type == core::ColumnType::integer;
}

// The row's theme, or none when a column holds a value of another type than the theme's member.
std::optional<AppThemeRow> read_theme_columns(const core::Statement& s) {
  const bool readable = is_number(s, 0) && is_number(s, 1) && s.column_type(2) == core::ColumnType::text &&
                        (s.is_null(3) || is_number(s, 3)) && (s.is_null(4) || is_number(s, 4));
  if (!readable) return std::nullopt;
  AppThemeRow theme{s.column_double(0), s.column_double(1), s.column_text(2), std::nullopt, std::nullopt};
  if (!s.is_null(3)) theme.custom_hue = s.column_double(3);
  if (!s.is_null(4)) theme.custom_saturation = s.column_double(4);
  return theme;
}

// The theme of the row, or none when there is no row or it does not read; a failed read counts as no row.
std::optional<AppThemeRow> stored_theme(core::Connection& c) {
  auto statement = c.prepare(kSelectTheme);
  if (!statement) return std::nullopt;
  auto row = statement->query_one(read_theme_columns);
  if (!row || !*row) return std::nullopt;
  return std::move(**row);
}

// Runs `sql` with the default theme's hue, saturation and mode bound to ?1 to ?3.
core::Result<void> write_default_theme(core::Connection& c, const char* sql) {
  const AppThemeRow defaults;
  auto statement = QUILLET_TRY(c.prepare(sql));
  QUILLET_TRY(statement.bind_all(defaults.hue, defaults.saturation, defaults.mode));
  QUILLET_TRY(statement.step());
  return {};
}

// The argument `theme` of save_app_theme_cmd, or the command layer's refusal of the arguments.
std::expected<AppThemeRow, std::string> read_theme_argument(const nlohmann::json& args) {
  return core::read_command_arg<AppThemeRow>(args, "save_app_theme_cmd", "theme");
}

bool is_unset_theme(const AppThemeRow& theme) {
  return theme.hue == 0.0 && theme.saturation == 0.0 && theme.mode.empty() && !theme.custom_hue &&
         !theme.custom_saturation;
}

}  // namespace

core::Result<AppThemeRow> load_app_theme(core::Connection& c) {
  std::optional<AppThemeRow> stored = stored_theme(c);
  if (!stored) {
    QUILLET_TRY(write_default_theme(c, kInsertDefaultTheme));
    return AppThemeRow{};
  }
  if (is_unset_theme(*stored)) {
    QUILLET_TRY(write_default_theme(c, kResetTheme));
    return AppThemeRow{};
  }
  return std::move(*stored);
}

core::Result<void> store_app_theme(core::Connection& c, const AppThemeRow& theme) {
  auto statement = QUILLET_TRY(c.prepare(kReplaceTheme));
  QUILLET_TRY(statement.bind_all(theme.hue, theme.saturation, theme.mode, theme.custom_hue, theme.custom_saturation));
  QUILLET_TRY(statement.step());
  return {};
}

CommandAnswer load_app_theme_cmd(db::AppDatabase& database) {
  auto theme = database.with_storage([](core::Connection& c) { return load_app_theme(c); });
  if (!theme) return std::unexpected(theme.error().message());
  return core::json::to_text(*theme);
}

CommandAnswer load_app_theme_cmd() { return load_app_theme_cmd(db::app_database()); }

CommandAnswer save_app_theme_cmd(db::AppDatabase& database, const nlohmann::json& args) {
  auto theme = read_theme_argument(args);
  if (!theme) return std::unexpected(std::move(theme).error());
  auto stored = database.with_storage([&theme](core::Connection& c) { return store_app_theme(c, *theme); });
  if (!stored) return std::unexpected(stored.error().message());
  return "null";
}

CommandAnswer save_app_theme_cmd(const nlohmann::json& args) { return save_app_theme_cmd(db::app_database(), args); }

}  // namespace quillet::settings
