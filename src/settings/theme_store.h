// The colour theme's row in the application database, and the two front-end commands that load and save it.
//
// Only the row with id "default" of the table `app_theme` is read or written. Both commands run on the caller's
// thread, in place, through the storage gate of the database they are given (document store ready, database
// lock, database open, pending document commit replayed; dirty documents committed afterwards, a failure there
// replacing the answer). A command answers the compact JSON text of its result, or one error text: the failure's
// own message, without its causes. Nothing is logged.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "settings/app_theme.h"

namespace quillet::core {
class Connection;
}
namespace quillet::db {
class AppDatabase;
}

namespace quillet::settings {

// A command's answer: the compact JSON text of its result, or the error text that rejects the call.
using CommandAnswer = std::expected<std::string, std::string>;

// The stored theme, putting the default theme (hue 230, saturation 0.6, mode "dark", no custom values) in place
// where needed: with no row, or a row whose values are not numbers, text and numbers or NULL, the default row is
// inserted unless one exists (a row that does not read stays as it is) and the default theme is returned; a row
// of the unset theme (hue 0, saturation 0, empty mode, no custom values) is overwritten with the default theme,
// which is returned; any other row is returned as stored. Only a failing insert or update is an error.
core::Result<AppThemeRow> load_app_theme(core::Connection& c);
// Replaces the row with `theme`; absent custom values are stored as NULL.
core::Result<void> store_app_theme(core::Connection& c, const AppThemeRow& theme);

// load_app_theme_cmd: the theme as the object {hue, saturation, mode, customHue, customSaturation}, in this
// order, the custom values as numbers or null and a value that is not finite as null.
CommandAnswer load_app_theme_cmd(db::AppDatabase& database);
CommandAnswer load_app_theme_cmd();  // the process-wide database

// save_app_theme_cmd: stores the argument `theme` (AppThemeRow: members of other names skipped, absent members
// defaulted) and answers null. A missing or unreadable argument is refused with "invalid args `theme` for command
// `save_app_theme_cmd`: " and the reader's message, before the database is touched; nothing is stored then.
CommandAnswer save_app_theme_cmd(db::AppDatabase& database, const nlohmann::json& args);
CommandAnswer save_app_theme_cmd(const nlohmann::json& args);  // the process-wide database

}  // namespace quillet::settings
