// File clean-ups of the start-up's storage stage: moving attachments left in the old memo files folder, and
// removing analysis snapshots and captured task inputs whose job no longer exists.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "agent_task/job_input_manifest.h"
#include "application_api/job_inputs.h"
#include "core/error.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::app {

// Moves the regular files of `old_dir` into `new_dir` (created 0700 with its missing parents when a file is to
// be moved there; an existing folder keeps its mode), by rename or, across file systems, by a copy into place
// followed by removing the original. A file whose name already exists in `new_dir` (in any form) stays where it
// is; symbolic links and anything else that is not a regular file are never followed or moved. Then removes
// `old_dir` when it is empty. Nothing happens when `old_dir` cannot be read or both are the same path. Every
// failure skips its file (or the whole step) silently. Returns the number of files moved.
std::size_t migrate_memo_files(const std::filesystem::path& old_dir, const std::filesystem::path& new_dir);

// Removes each directory in "<store>/analysis-snapshots" that is named by a UUID in canonical lower-case form
// and whose job record "<store>/jobs/<uuid>.json" is missing or is not a regular file. Other entries, and
// snapshots whose job record cannot be examined, are left alone. A missing folder is skipped; a failed listing,
// file type or removal is returned.
core::Result<void> sweep_analysis_snapshots(const std::filesystem::path& store_dir);

// What the captured-input sweep reads; the program uses the owners' services, tests their own.
struct CapturedInputServices {
  std::function<core::Result<application_api::ContextManifest>(std::string_view job_id)> read_context_manifest;
  std::function<core::Result<std::string>(const application_api::ContextManifest&)> context_manifest_digest;
  std::function<core::Result<agent_task::job_inputs::Manifest>(std::string_view job_id)> read_job_input_manifest;
  std::function<core::Result<std::string>(const agent_task::job_inputs::Manifest&)> job_input_manifest_digest;
  std::function<core::Result<void>(const std::filesystem::path& dir, int depth, std::set<std::string>& job_ids)>
      collect_retained_job_ids;
};
CapturedInputServices default_captured_input_services();

// Removes, through the document store, the captured task inputs ("<store>/job-inputs") of agent jobs whose report
// no longer exists in `database` and that no retained document refers to. Every manifest must verify its
// ownership first; the first failure ends the sweep with its error and removes nothing.
core::Result<void> sweep_captured_inputs(db::AppDatabase& database, const std::filesystem::path& store_dir,
                                         const CapturedInputServices& services);

}  // namespace quillet::app
