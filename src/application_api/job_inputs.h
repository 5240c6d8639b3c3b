// Captured task inputs of agent jobs: where their files lie, and the request-context manifest that a
// request-context capture leaves beside them.
//
// The paths are complete; reading a request-context manifest always fails, so that any caller that must verify
// one defers its work instead of guessing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::application_api {

inline constexpr const char* kCapturedInputUnavailable = "Captured task input is unavailable";

// "document-store/job-inputs/<job id>.<extension>" under the data directory. The job id must be a UUID in its
// canonical lower-case hyphenated form, else "Captured task input is unavailable".
core::Result<std::filesystem::path> job_input_path(std::string_view job_id, std::string_view extension);

// The captured context of a user's request: the capture it belongs to, and the captured document and selection
// texts when there were any.
struct PreparedContext {
  std::string capture_id;
  std::optional<std::string> document;
  std::optional<std::string> selection;
};

// The request-context manifest of a job ("<job id>.context.json").
struct ContextManifest {
  std::string report_id;
  std::string source;
  PreparedContext context;
  std::uint32_t version = 0;
  std::string owner_memo_id;
  std::string digest;  // the identity digest the manifest records
};

// The request-context manifest of `job_id`: always fails with "Captured task input is unavailable", since
// nothing in the program writes or decodes these manifests.
core::Result<ContextManifest> read_context_manifest(std::string_view job_id);

// The identity digest of a manifest, which must equal the digest it records: always fails with "Captured task
// input is unavailable", like the reading.
core::Result<std::string> context_manifest_digest(const ContextManifest& manifest);

}  // namespace quillet::application_api
