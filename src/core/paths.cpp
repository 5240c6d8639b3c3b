#include "core/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <system_error>
#include <vector>

#include "core/text.h"

namespace quillet::core {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<fs::path> read_override() {
  auto value = env_text("QUILLET_DATA_DIR");
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  std::string_view trimmed = trim(*value);
  if (trimmed.empty()) return std::nullopt;
  return fs::path(std::string(trimmed));
}

std::optional<fs::path> read_home() {
  if (auto home = env_text("HOME"); home && !home->empty()) return fs::path(*home);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return fs::path(found->pw_dir);
  }
  return std::nullopt;
}

std::mutex g_held_mutex;
std::optional<DataFolder> g_held;

}  // namespace

DataFolder DataFolder::from_environment() {
  DataFolder folder;
  folder.override_dir = read_override();
  folder.home = read_home();
  if (auto xdg = env_text("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') {
    folder.default_dir = fs::path(*xdg) / "quillet";
  } else if (folder.home) {
    folder.default_dir = *folder.home / ".local" / "share" / "quillet";
  }
  return folder;
}

fs::path DataFolder::dir() const {
  if (auto dir = user_dir()) return *dir;
  if (home) return *home;
  return ".";
}

std::optional<fs::path> DataFolder::user_dir() const { return override_dir ? override_dir : default_dir; }

Result<fs::path> DataFolder::user_subdir(const fs::path& sub) const {
  if (auto dir = user_dir()) return *dir / sub;
  return fail("Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable.");
}

void hold_data_folder(std::optional<DataFolder> folder) {
  std::lock_guard guard(g_held_mutex);
  g_held = std::move(folder);
}

DataFolder data_folder() {
  {
    std::lock_guard guard(g_held_mutex);
    if (g_held) return *g_held;
  }
  return DataFolder::from_environment();
}

fs::path app_data_dir() { return data_folder().dir(); }

std::optional<std::filesystem::path> running_executable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

}  // namespace quillet::core
