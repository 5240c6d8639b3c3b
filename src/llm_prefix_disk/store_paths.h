// Where the main program keeps the LLM helper's prompt-prefix cache.
#pragma once

#include <filesystem>

#include "core/error.h"

namespace quillet::llm_prefix_disk {

// "model-prefix-cache" under the data-directory override, else under the default data directory; fails with
// "Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable." when neither is known.
// Creates nothing.
core::Result<std::filesystem::path> prefix_cache_dir();

// The cache folder, created with its missing parents readable by the owner only, and refused when it exists
// but is not a private directory of the current user.
core::Result<std::filesystem::path> ensure_prefix_cache_dir();

// The lock file of the cache store, "store.lock" in the cache folder.
std::filesystem::path prefix_cache_lock_path(const std::filesystem::path& cache_dir);

}  // namespace quillet::llm_prefix_disk
