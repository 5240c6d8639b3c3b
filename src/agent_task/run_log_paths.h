// Where agent run logs are kept.
#pragma once

#include <filesystem>

#include "core/error.h"

namespace quillet::agent_task {

// "cache/agent_run_logs" under the data-directory override, else under the default data directory; fails with
// "Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable." when neither is known.
// Creates nothing.
core::Result<std::filesystem::path> agent_run_logs_dir();

}  // namespace quillet::agent_task
