#include "settings/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/files.h"
#include "core/paths.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "db/db.h"

namespace quillet::settings {

namespace {

constexpr const char* kSelectRow = "SELECT settings_json FROM app_settings WHERE id = 'default'";
constexpr const char* kReplaceRow = "INSERT OR REPLACE INTO app_settings (id, settings_json) VALUES ('default', ?1)";

// The settings operations report one message text, whatever chain of causes led to it.
core::Error plain(const core::Error& error) { return core::Error(error.full_text()); }

// Where an earlier installation kept its settings: the data directory override, else the default data
// directory; none without a home folder.
std::optional<std::filesystem::path> earlier_settings_path() {
  auto dir = core::data_folder().user_dir();
  if (!dir) return std::nullopt;
  return *dir / "settings.json";
}

// The whole content of a regular file. Opened without waiting, so that a pipe or device in the file's place
// cannot stall the load; anything but a regular file counts as unreadable.
std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  core::Result<std::string> content = core::read_to_end(fd.get());
  if (!content) return std::nullopt;
  return std::move(*content);
}

// The settings of an earlier installation's file; every problem with the file gives the default record.
AppSettings earlier_installation_settings() {
  auto path = earlier_settings_path();
  if (!path) return default_app_settings();
  auto text = read_text_file(*path);
  if (!text || !core::is_valid_utf8(*text)) return default_app_settings();
  auto read = read_app_settings_json(*text);
  if (!read) return default_app_settings();
  return std::move(*read);
}

}  // namespace

core::Result<AppSettings> load_app_settings(db::AppDatabase& database) {
  auto stored = database.with_storage([](core::Connection& c) -> core::Result<std::optional<AppSettings>> {
    auto statement = QUILLET_TRY(c.prepare(kSelectRow));
    auto text = QUILLET_TRY(statement.query_one([](const core::Statement& s) { return s.column_text(0); }));
    if (!text) return std::nullopt;
    auto read = read_app_settings_json(*text);
    if (!read) return core::fail("Failed to parse app_settings JSON: " + read.error().message());
    return std::optional<AppSettings>(std::move(*read));
  });
  if (!stored) return core::fail(plain(stored.error()));
  if (*stored) return std::move(**stored);

  AppSettings migrated = earlier_installation_settings();
  if (auto saved = save_app_settings(database, migrated); !saved) return core::fail(std::move(saved).error());
  return migrated;
}

core::Result<AppSettings> load_app_settings() { return load_app_settings(db::app_database()); }

core::Result<void> save_app_settings(db::AppDatabase& database, const AppSettings& settings) {
  const std::string text = write_app_settings_json(settings);
  auto saved = database.with_storage([&text](core::Connection& c) -> core::Result<void> {
    auto statement = QUILLET_TRY(c.prepare(kReplaceRow));
    QUILLET_TRY(statement.bind_text(1, text));
    QUILLET_TRY(statement.step());
    return {};
  });
  if (!saved) return core::fail(plain(saved.error()));
  return {};
}

core::Result<void> save_app_settings(const AppSettings& settings) {
  return save_app_settings(db::app_database(), settings);
}

}  // namespace quillet::settings
