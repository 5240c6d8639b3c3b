#include "documents/store/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include <algorithm>
#include <charconv>
#include <map>

#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/codec/document.h"
#include "documents/projection/carry_forward.h"
#include "documents/projection/change_tests.h"
#include "documents/projection/projection.h"
#include "documents/shared_folders/orphan_reports.h"
#include "documents/shared_folders/placement.h"
#include "documents/shared_folders/routing_delta.h"
#include "documents/store/areas.h"
#include "documents/store/asset_deletions.h"
#include "documents/store/database_operations.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/device_commits.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/sql_index/local_state.h"
#include "documents/store/rebuild.h"
#include "documents/store/records.h"
#include "documents/store/store_tables.h"
#include "events/change_hooks.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

std::mutex g_root_mutex;
std::optional<fs::path> g_root;

using nlohmann::json;

constexpr std::string_view kCaseClash =
    "Document identities differ only by letter case; cannot safely store both files";

// A run's state while it publishes; dropped at its end.
struct PublicationRun {
  core::Connection& c;
  const PublicationServices& services;
  fs::path root;
  PendingBatch& batch;
  DeletionQueue& queue;
  bool queue_changed = false;
  bool structure_flag = true;
  std::set<std::string> folded_paths;
  DocumentMap published;
  std::vector<std::string> trashed;
  bool notify = false;
  ReleasedAssets released_assets;
};

core::Result<std::int64_t> parse_label_row_id(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || digits.starts_with('-') != text.starts_with('-') || ec != std::errc() || ptr != end) {
    return core::fail(core::concat({"Invalid label row id: ", text}));
  }
  return value;
}

// The relative path of a dirty key; none for the root of the folder tree.
core::Result<std::optional<std::string>> dirty_key_path(core::Connection& c, std::string_view kind,
                                                        std::string_view id) {
  if (kind == "note" || kind == "run" || kind == "folder") {
    if (kind == "folder" && id == "group_root") return std::nullopt;
    return document_relative_path(kind, id);
  }
  if (kind == "tag" || kind == "category") {
    const std::int64_t row = QUILLET_TRY(parse_label_row_id(id));
    // The label's file lies where every reader of the library looks for it, whatever its portable id holds.
    return document_relative_path("label", QUILLET_TRY(portable_label_id(c, kind, row)));
  }
  return core::fail("Invalid dirty document kind");
}

core::Result<void> publish_pair(PublicationRun& run, const std::string& kind, const std::string& id) {
  const std::optional<std::string> found_path = QUILLET_TRY(dirty_key_path(run.c, kind, id));
  if (!found_path) return {};
  const std::string& path = *found_path;
  if (!run.folded_paths.insert(core::ascii_lowercase(path)).second) return core::fail(std::string(kCaseClash));
  if (QUILLET_TRY(document_path_case_clash(run.c, path))) return core::fail(std::string(kCaseClash));

  const fs::path library_file = run.root / "library" / path;
  std::optional<Document> previous;
  if (QUILLET_TRY(store_entry_exists(library_file))) previous = QUILLET_TRY(read_unverified_document(library_file));
  std::optional<Document> projected = QUILLET_TRY(run.services.project(run.c, kind, id));

  // The writes of this pair, staged in the order queued once the pair is decided.
  DocumentWriteQueue writes;
  if (projected) {
    Document next = std::move(*projected);
    if (!previous) {
      QUILLET_TRY(record_new_local_origin(run.c, next));
    } else {
      carry_forward_metadata(previous->metadata, next.metadata);
      if (next.kind == "note") QUILLET_TRY(keep_archived_references(run.c, *previous, next, run.structure_flag));
      next = QUILLET_TRY(make_document(next.kind, next.id, std::move(next.metadata), std::move(next.body)));
    }
    stamp_settings_modified_at(previous, next);
    if (next.kind == "note") QUILLET_TRY(apply_note_text_layers(run.c, next));
    if (!previous) {
      if (!is_device_only_document(next)) run.notify = true;
    } else {
      if (documents_identical(*previous, next)) return {};
      if (!is_device_only_document(next) && !only_volatile_changes(*previous, next)) run.notify = true;
      QUILLET_TRY(keep_previous_version(*previous, next, writes));
      collect_released_assets(run.released_assets, *previous, next);
    }
    writes.emplace_back(core::concat({"library/", path}), QUILLET_TRY(encode_valid_document(next)));
    if (withdraw_deletion_intent(run.queue, path)) run.queue_changed = true;
    for (const auto& [target, content] : writes) QUILLET_TRY(stage_file(run.batch, target, content));
    run.published.insert_or_assign(path, std::move(next));
    return {};
  }

  if (!previous) return {};
  if (kind == "run" && QUILLET_TRY(agent_report_exists(run.c, id))) return {};
  if (!is_device_only_document(*previous)) {
    run.notify = true;
    QUILLET_TRY(record_deletion_intent(run.queue, run.c, path));
    run.queue_changed = true;
  }
  const std::string trash = core::concat({"trash/", path});
  if (previous->checksum.empty()) {
    QUILLET_TRY(stage_file_copy(run.batch, trash, library_file));
  } else {
    QUILLET_TRY(stage_file(run.batch, trash, QUILLET_TRY(encode_valid_document(*previous))));
  }
  QUILLET_TRY(stage_file(run.batch, core::concat({"library/", path}), std::nullopt));
  run.trashed.push_back(path);
  return {};
}

// A batch that could not be made final: complete whatever its ready list did make final and bring the database in
// line with the library where that works; the caller still gets the failure of the commit.
core::Error failed_commit(core::Connection& c, const fs::path& root, core::Error error) {
  if (recover_pending_area_locked(root)) {
    if (auto library = load_library_documents()) (void)rebuild_documents(c, *library);
  }
  return std::move(error).wrap("Could not save document; the editor draft is retained");
}

bool names_control_area(std::string_view path) {
  return path == "device-commits" || path.starts_with("device-commits/");
}

}  // namespace

core::Result<void> open_document_store() {
  const fs::path root = document_store_dir();
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) {
    return core::fail(core::Error::os(errno, "Cannot create the document store folder"));
  }
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0)
    return core::fail(core::Error::os(errno, "Cannot read the document store folder"));
  if (!S_ISDIR(st.st_mode)) return core::fail("The document store is not a folder");
  std::lock_guard guard(g_root_mutex);
  g_root = root;
  return {};
}

std::optional<fs::path> opened_document_store_root() {
  std::lock_guard guard(g_root_mutex);
  return g_root;
}

void forget_opened_document_store() {
  std::lock_guard guard(g_root_mutex);
  g_root.reset();
}

const PublicationServices& default_publication_services() {
  static const PublicationServices services{
      .project = [](core::Connection& c, std::string_view kind, std::string_view id) {
        return project_document(c, kind, id, false);
      }};
  return services;
}

core::Result<void> publish_dirty_documents(core::Connection& c, const std::vector<DocumentFileChange>& changes,
                                           const std::optional<std::vector<std::string>>& sync_target_locations,
                                           const PublicationServices& services) {
  const std::optional<fs::path> opened = opened_document_store_root();
  if (!opened) return core::fail("Document storage is not initialized");
  const fs::path& root = *opened;
  QUILLET_TRY(ensure_document_store_tables(c));
  // Reports whose memo was deleted since the last publication keep the routing their note had.
  QUILLET_TRY(apply_routing_delta(QUILLET_TRY(route_orphan_reports(c, {})), c));
  QUILLET_TRY(c.execute("DELETE FROM document_orphan_reports"));
  QUILLET_TRY(recover_pending_area_locked(root));

  std::set<std::pair<std::string, std::string>> dirty;
  for (const json& row :
       QUILLET_TRY(sqlite_query_json_rows(c, "SELECT kind,id FROM document_dirty ORDER BY kind,id", {}))) {
    const auto text = [&](const char* key) {
      return row[key].is_string() ? row[key].get<std::string>() : std::string();
    };
    dirty.emplace(text("kind"), text("id"));
  }
  if (dirty.empty() && changes.empty() && QUILLET_TRY(collect_routing_delta(c)).empty()) return {};
  const bool structure_flag = dirty.erase({"structure", "all"}) == 0;

  std::vector<DocumentFileChange> files;
  std::optional<DeletionQueue> given_queue;
  for (const DocumentFileChange& change : changes) {
    if (names_control_area(change.path)) return core::fail("Unsafe document path");
    if (change.path != kDeletionQueuePath) {
      files.push_back(change);
      continue;
    }
    if (given_queue) return core::fail("Duplicate deletion queue update");
    if (!change.content) return core::fail("Cannot remove the deletion queue");
    given_queue = QUILLET_TRY(parse_deletion_state(*change.content));
  }

  PendingBatch batch = QUILLET_TRY(open_pending_batch(root));
  // Loaded inside the pending lock, so that no other batch replaces the queue between this read and the commit.
  DeletionQueue queue = given_queue ? std::move(*given_queue) : QUILLET_TRY(load_deletion_intents(root));
  PublicationRun run{c, services, root, batch, queue, given_queue.has_value(), structure_flag, {}, {}, {}, false, {}};

  std::vector<std::string> plan_ids;
  std::vector<std::string> report_ids;
  std::vector<std::string> run_ids;
  for (auto it = dirty.begin(); it != dirty.end();) {
    if (it->first == "activity" || it->first == "report-activity") {
      (it->first == "activity" ? plan_ids : report_ids).push_back(it->second);
      it = dirty.erase(it);
      continue;
    }
    if (it->first == "run") run_ids.push_back(it->second);
    ++it;
  }
  for (const DocumentFileChange& file : files) {
    QUILLET_TRY(
        stage_file(batch, file.path, file.content ? std::optional<std::string_view>(*file.content) : std::nullopt));
  }
  for (const auto& [kind, id] : dirty) QUILLET_TRY(publish_pair(run, kind, id));
  const std::optional<std::string> commit_id =
      QUILLET_TRY(stage_device_commit(c, plan_ids, report_ids, run_ids, batch));
  if (run.queue_changed) QUILLET_TRY(stage_deletion_queue(queue, batch));
  if (!run.released_assets.empty()) {
    const std::vector<std::string> locations =
        sync_target_locations ? *sync_target_locations : QUILLET_TRY(documents::sync_target_locations(c));
    std::set<std::string> names;
    for (const auto& [name, files] : run.released_assets) names.insert(name);
    QUILLET_TRY(request_attachment_deletions(locations, names, run.released_assets, batch));
  }

  if (auto committed = commit_pending_batch(std::move(batch)); !committed) {
    return core::fail(failed_commit(c, root, std::move(committed).error()));
  }

  QUILLET_TRY(record_document_checksums(c, run.published));
  if (commit_id) QUILLET_TRY(record_device_commit(c, *commit_id));
  QUILLET_TRY(clear_routing_dirty(c));
  auto forget = QUILLET_TRY(c.prepare("DELETE FROM document_records WHERE path=?1"));
  for (const std::string& path : run.trashed) {
    QUILLET_TRY(append_document_journal(c, "trash", path, "saved"));
    QUILLET_TRY(forget.bind_all(path));
    QUILLET_TRY(forget.step());
    forget.reset();
  }
  for (const auto& [path, document] : run.published) QUILLET_TRY(append_document_journal(c, "save", path, "saved"));
  QUILLET_TRY(c.execute("DELETE FROM document_dirty"));
  if (run.notify) events::notify_documents_saved();
  // Outside any transaction the acknowledgement is already committed: the settled commits go now, as the writer
  // would remove them after its COMMIT.
  if (c.is_autocommit()) remove_settled_device_commits(c);
  return {};
}

core::Result<void> repair_database_from_store(core::Connection& c) {
  QUILLET_TRY(ensure_document_store_tables(c));
  QUILLET_TRY(recover_pending_area_locked(document_store_dir()));
  QUILLET_TRY(recover_device_commits(c));
  const DocumentMap library = QUILLET_TRY(load_library_documents());
  QUILLET_TRY(rebuild_documents(c, library));
  return restore_local_index_state(c);
}

core::Result<void> context_input_files(const std::vector<fs::path>& context_files, const fs::path& manifest_path,
                                       std::vector<fs::path>& files) {
  const fs::path folder = manifest_path.parent_path();
  std::vector<fs::path> owned = context_files;
  owned.push_back(manifest_path);
  for (const fs::path& path : owned) {
    if (path.parent_path() != folder || path.filename().empty()) return core::fail("Invalid captured input path");
  }
  files.insert(files.end(), owned.begin(), owned.end());
  return {};
}

}  // namespace quillet::documents
