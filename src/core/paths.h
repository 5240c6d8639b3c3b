// Where the program keeps its per-user data.
//
// The data directory is the environment override QUILLET_DATA_DIR when it is set, valid UTF-8 and not blank
// (trimmed of Unicode white space and taken as it is, possibly relative), else the user's data folder
// ($XDG_DATA_HOME, or ~/.local/share) joined with "quillet", else the home folder, else ".". Nothing is cached:
// every call reads the environment again.
#pragma once

#include <filesystem>
#include <optional>

#include "core/error.h"

namespace quillet::core {

// QUILLET_DATA_DIR, trimmed; none when unset, not UTF-8 or blank.
std::optional<std::filesystem::path> data_dir_override();
// HOME when set and not empty, else the home directory of the real user id's account; none when neither.
std::optional<std::filesystem::path> home_dir();
// The user's data folder joined with "quillet": $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; none without a home folder.
std::optional<std::filesystem::path> default_data_dir();
// The override, the default, the home folder, or "."; never fails.
std::filesystem::path app_data_dir();
// The override or the default joined with `sub`, for users of the data directory that have no further
// fallback; fails with "Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable."
Result<std::filesystem::path> user_data_subdir(const std::filesystem::path& sub);

}  // namespace quillet::core
