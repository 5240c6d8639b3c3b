#include "agent_task/run_log_paths.h"

#include "core/paths.h"

namespace quillet::agent_task {

core::Result<std::filesystem::path> agent_run_logs_dir() {
  return core::data_folder().user_subdir(std::filesystem::path("cache") / "agent_run_logs");
}

}  // namespace quillet::agent_task
