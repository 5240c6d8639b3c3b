#include "app/startup_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "application_api/document_commit.h"
#include "core/files.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/uuid.h"
#include "db/db.h"
#include "documents/archive/retained_walk.h"
#include "documents/store/device_commits.h"
#include "documents/store/store.h"
#include "features/assistant/request_context.h"

namespace quillet::app {

namespace fs = std::filesystem;

namespace {

bool exists_no_follow(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Moves one regular file; true when it ended up at `to`.
bool move_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // Across file systems: a complete copy is renamed into place, so a failure never leaves a partial file at `to`.
  if (!core::copy_file_atomically(from, to)) return false;
  fs::remove(from, ec);
  return true;
}

core::Error os_error(const std::error_code& ec) { return core::Error::os(ec.value()); }

}  // namespace

std::size_t migrate_memo_files(const fs::path& old_dir, const fs::path& new_dir) {
  std::error_code ec;
  // The old folder itself is taken only as a real directory, never through a symbolic link.
  if (!fs::is_directory(fs::symlink_status(old_dir, ec)) || ec) return 0;
  if (old_dir == new_dir) return 0;
  fs::directory_iterator it(old_dir, ec);
  if (ec) return 0;

  std::size_t migrated = 0;
  bool new_dir_ready = false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code type_ec;
    if (!fs::is_regular_file(entry.symlink_status(type_ec)) || type_ec) continue;
    const fs::path destination = new_dir / entry.path().filename();
    if (exists_no_follow(destination)) continue;
    if (!new_dir_ready) {
      // The folder holds the memos' attachments: made for the owner only; an existing one is left as it is.
      (void)core::create_private_dir(new_dir);
      new_dir_ready = true;
    }
    if (move_file(entry.path(), destination)) ++migrated;
  }
  fs::remove(old_dir, ec);  // only an empty directory goes
  return migrated;
}

core::Result<void> sweep_analysis_snapshots(const fs::path& store_dir) {
  const fs::path dir = store_dir / "analysis-snapshots";
  struct stat dir_stat{};
  if (::stat(dir.c_str(), &dir_stat) != 0) return {};
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return core::fail(os_error(ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().native();
    if (!core::is_valid_utf8(name) || !core::Uuid::parse_canonical(name)) continue;
    const fs::file_status type = entry.symlink_status(ec);
    if (ec) return core::fail(os_error(ec));
    if (!fs::is_directory(type)) continue;

    const fs::path job = store_dir / "jobs" / (name + ".json");
    struct stat st{};
    if (::stat(job.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) continue;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      continue;  // the job record cannot be examined: its snapshot is kept
    }
    fs::remove_all(entry.path(), ec);
    if (ec) return core::fail(os_error(ec));
  }
  if (ec) return core::fail(os_error(ec));
  return {};
}

namespace {

// The retained documents of `dir` that are runs keep the captured inputs of their jobs: a job's id is its run's.
core::Result<void> collect_retained_run_ids(const fs::path& dir, int depth, std::set<std::string>& run_ids) {
  return documents::walk_retained_documents(
      dir, dir, depth, [&](std::string_view, const documents::Document& document) {
        documents::collect_run_ids(document, run_ids);
      });
}

}  // namespace

CapturedInputServices default_captured_input_services() {
  return CapturedInputServices{
      .read_context_manifest = application_api::read_context_manifest,
      .context_manifest_digest = application_api::context_manifest_digest,
      .read_job_input_manifest = agent_task::job_inputs::read_job_input_manifest,
      .job_input_manifest_digest = agent_task::job_inputs::job_input_manifest_digest,
      .collect_retained_job_ids = collect_retained_run_ids,
  };
}

namespace {

struct Candidate {
  std::string job_id;
  std::vector<fs::path> files;
};

// The part of `name` before `suffix`, when `name` ends with it.
std::optional<std::string> strip_suffix(const std::string& name, std::string_view suffix) {
  if (!name.ends_with(suffix)) return std::nullopt;
  return name.substr(0, name.size() - suffix.size());
}

// Reads one entry of the captured-input folder: a candidate for a manifest, nothing for a file that a manifest
// owns, or the failure that defers the sweep.
core::Result<std::optional<Candidate>> read_entry(const std::string& name, const CapturedInputServices& services) {
  if (auto id = strip_suffix(name, ".context.json")) {
    const application_api::ContextManifest manifest = QUILLET_TRY(services.read_context_manifest(*id));
    auto digest = services.context_manifest_digest(manifest);
    if (manifest.version != 1 || manifest.report_id != *id || manifest.context.capture_id != *id || !digest ||
        *digest != manifest.digest) {
      return core::fail("Captured context ownership cannot be verified");
    }
    Candidate candidate{*id, {}};
    const auto context_files = QUILLET_TRY(features::assistant::capture_request_context(*id, manifest.context));
    const fs::path manifest_path = QUILLET_TRY(application_api::job_input_path(*id, "context.json"));
    QUILLET_TRY(documents::context_input_files(context_files, manifest_path, candidate.files));
    return candidate;
  }
  if (auto id = strip_suffix(name, ".json")) {
    const agent_task::job_inputs::Manifest manifest = QUILLET_TRY(services.read_job_input_manifest(*id));
    auto digest = services.job_input_manifest_digest(manifest);
    if (manifest.job_id != *id || !digest || *digest != manifest.revision) {
      return core::fail("Captured input ownership changed; cleanup deferred");
    }
    Candidate candidate{*id, {}};
    candidate.files.push_back(QUILLET_TRY(application_api::job_input_path(*id, "json")));
    candidate.files.push_back(QUILLET_TRY(application_api::job_input_path(*id, "md")));
    return candidate;
  }
  for (std::string_view suffix : {".context-document.md", ".context-selection.md", ".md"}) {
    auto id = strip_suffix(name, suffix);
    if (id && application_api::job_input_path(*id, suffix.substr(1))) return std::optional<Candidate>();
  }
  return core::fail("Unknown captured input layout; cleanup deferred");
}

core::Result<std::vector<Candidate>> list_candidates(const fs::path& dir, const CapturedInputServices& services) {
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::vector<Candidate>{};
    return core::fail(core::Error::os(errno));
  }
  if (!S_ISDIR(st.st_mode)) return core::fail("Captured input directory changed; cleanup deferred");

  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return core::fail(os_error(ec));
  std::vector<Candidate> candidates;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const fs::file_status type = entry.symlink_status(ec);
    if (ec) return core::fail(os_error(ec));
    if (!fs::is_regular_file(type)) return core::fail("Captured input layout changed; cleanup deferred");
    const std::string name = entry.path().filename().native();
    if (!core::is_valid_utf8(name)) return core::fail("Unknown captured input name; cleanup deferred");
    auto candidate = QUILLET_TRY(read_entry(name, services));
    if (candidate) candidates.push_back(std::move(*candidate));
  }
  if (ec) return core::fail(os_error(ec));
  return candidates;
}

}  // namespace

core::Result<void> sweep_captured_inputs(db::AppDatabase& database, const fs::path& store_dir,
                                         const CapturedInputServices& services) {
  const std::vector<Candidate> candidates = QUILLET_TRY(list_candidates(store_dir / "job-inputs", services));
  if (candidates.empty()) return {};

  return database.with_connection([&](core::Connection& c) -> core::Result<void> {
    if (!database.document_store_ready()) return core::fail("Document storage is not initialized");
    QUILLET_TRY(database.replay_pending_document_commit(c));
    std::optional<core::Transaction> transaction(QUILLET_TRY(core::Transaction::begin(c)));

    std::set<std::string> retained;
    for (std::string_view area : documents::kRetainedAreas) {
      QUILLET_TRY(services.collect_retained_job_ids(store_dir / area, 0, retained));
    }
    std::vector<documents::DocumentFileChange> removals;
    auto exists = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM agent_reports WHERE id=?1)"));
    for (const Candidate& candidate : candidates) {
      QUILLET_TRY(exists.bind_all(candidate.job_id));
      const auto report = QUILLET_TRY(exists.query_one([](const core::Statement& row) { return row.column_int64(0); }));
      exists.reset();
      if (report.value_or(0) != 0 || retained.contains(candidate.job_id)) continue;
      for (const fs::path& file : candidate.files) {
        removals.push_back({file.lexically_relative(store_dir).generic_string(), std::nullopt});
      }
    }

    core::Result<void> done = documents::publish_dirty_documents(c, removals);
    if (done) done = transaction->commit();
    if (!done) {
      transaction.reset();  // rolls back
      application_api::mark_document_commit_pending();
      (void)database.replay_pending_document_commit(c);
      return done;
    }
    transaction.reset();
    documents::remove_settled_device_commits(c);
    return {};
  });
}

}  // namespace quillet::app
