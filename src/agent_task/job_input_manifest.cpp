#include "agent_task/job_input_manifest.h"

#include "core/crypto.h"

namespace quillet::agent_task::job_inputs {

core::Result<Manifest> read_job_input_manifest(std::string_view job_id) {
  (void)job_id;
  return core::fail("Captured task input is unavailable");
}

core::Result<std::string> job_input_manifest_digest(const Manifest& manifest) {
  return "task-input:" + core::sha256_hex(manifest.content);
}

}  // namespace quillet::agent_task::job_inputs
