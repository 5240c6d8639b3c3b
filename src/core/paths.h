// Where the program keeps its per-user data.
//
// The data directory is the environment override QUILLET_DATA_DIR when it is set, valid UTF-8 and not blank
// (trimmed of Unicode white space and taken as it is, possibly relative), else the user's data folder
// ($XDG_DATA_HOME, or ~/.local/share) joined with "quillet", else the home folder, else ".".
//
// DataFolder::from_environment() is the one reader of those variables. The program's entry resolves the folder
// once and holds it (hold_data_folder), so that every part of the process derives its per-user locations from
// the same folder through data_folder(), however the environment changes later. Without a held folder (in the
// tests, which point QUILLET_DATA_DIR at folders of their own) data_folder() reads the environment at every call.
#pragma once

#include <filesystem>
#include <optional>

#include "core/error.h"

namespace quillet::core {

// The data directory and the folders it is chosen from, as the environment gave them at one moment.
struct DataFolder {
  // QUILLET_DATA_DIR, trimmed; none when unset, not UTF-8 or blank.
  std::optional<std::filesystem::path> override_dir;
  // The user's data folder joined with "quillet": $XDG_DATA_HOME when it is an absolute path, else
  // ~/.local/share under the home folder; none without a home folder.
  std::optional<std::filesystem::path> default_dir;
  // HOME when set and not empty, else the home directory of the real user id's account; none when neither.
  std::optional<std::filesystem::path> home;

  // Reads the three from the environment (and the account database when HOME is not set).
  static DataFolder from_environment();

  // The data directory: the override, the default, the home folder, or "."; never fails.
  std::filesystem::path dir() const;
  // The override or the default; none when neither is known.
  std::optional<std::filesystem::path> user_dir() const;
  // user_dir() joined with `sub`, for users of the data directory that have no further fallback; fails with
  // "Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable." when it is none.
  Result<std::filesystem::path> user_subdir(const std::filesystem::path& sub) const;

  bool operator==(const DataFolder&) const = default;
};

// Makes `folder` the process's data folder from now on; none goes back to reading the environment at every
// call. The entry calls it once, before any thread that uses the folder starts.
void hold_data_folder(std::optional<DataFolder> folder);
// The held data folder, else DataFolder::from_environment(). Callable from any thread.
DataFolder data_folder();

// data_folder().dir(): the application data directory.
std::filesystem::path app_data_dir();

// The path of this process's program file (/proc/self/exe); none when it cannot be read.
std::optional<std::filesystem::path> running_executable();

}  // namespace quillet::core
