// The manifest of a captured task input ("document-store/job-inputs/<job id>.json"): which job and report the
// retained instruction text belongs to, and the digest that proves it unchanged.
//
// Reading a manifest always fails, so that callers that must verify one defer their work instead of guessing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::agent_task::job_inputs {

struct Manifest {
  std::string job_id;
  std::string report_id;
  std::optional<std::string> owner_memo_id;
  std::string content;   // the manifest's canonical text, from which its digest is computed
  std::string revision;  // the digest the manifest records
};

// The manifest of `job_id`: always fails with "Captured task input is unavailable", since nothing in the
// program writes or decodes manifests.
core::Result<Manifest> read_job_input_manifest(std::string_view job_id);

// "task-input:" followed by sha256_hex of the manifest's canonical content.
core::Result<std::string> job_input_manifest_digest(const Manifest& manifest);

}  // namespace quillet::agent_task::job_inputs
