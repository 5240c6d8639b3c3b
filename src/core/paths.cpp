#include "core/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/text.h"

namespace quillet::core {

namespace {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::filesystem::path> data_dir_override() {
  auto value = env_text("QUILLET_DATA_DIR");
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  std::string_view trimmed = trim(*value);
  if (trimmed.empty()) return std::nullopt;
  return std::filesystem::path(std::string(trimmed));
}

std::optional<std::filesystem::path> home_dir() {
  if (auto home = env_text("HOME"); home && !home->empty()) return std::filesystem::path(*home);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> default_data_dir() {
  if (auto xdg = env_text("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') {
    return std::filesystem::path(*xdg) / "quillet";
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / "quillet";
}

std::filesystem::path app_data_dir() {
  if (auto dir = data_dir_override()) return *dir;
  if (auto dir = default_data_dir()) return *dir;
  if (auto home = home_dir()) return *home;
  return ".";
}

Result<std::filesystem::path> user_data_subdir(const std::filesystem::path& sub) {
  if (auto dir = data_dir_override()) return *dir / sub;
  if (auto dir = default_data_dir()) return *dir / sub;
  return fail("Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable.");
}

}  // namespace quillet::core
