#include "documents/import/import.h"

#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/uuid.h"
#include "db/db.h"
#include "documents/assets/assets.h"
#include "documents/codec/asset_references.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/change_tests.h"
#include "documents/shared_folders/assignments.h"
#include "documents/store/areas.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/device_commits.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/store/records.h"

namespace quillet::documents {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLocalChanged = "Local document changed during sync; review it again";

// The local map must hold `path` with exactly the expected checksum, or not hold it when none is expected.
core::Result<void> check_expected_local(const DocumentMap& local, const std::string& path,
                                        const std::optional<std::string>& expected) {
  const auto found = local.find(path);
  const bool agrees = found == local.end() ? !expected.has_value()
                                           : expected.has_value() && *expected == found->second.checksum;
  if (!agrees) return core::fail(kLocalChanged);
  return {};
}

core::Result<void> check_referenced_asset(const std::string& asset) {
  const fs::path file = QUILLET_TRY(resolve_asset_path(asset));
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return core::fail("Referenced attachment has not arrived");
  return verify_asset_integrity(asset, file);
}

core::Result<void> check_letter_case(const DocumentMap& local, const std::string& path) {
  for (const auto& [key, document] : local) {
    if (key.size() == path.size() && key != path && core::equals_ignore_ascii_case(key, path)) {
      return core::fail("Document identities differ only by letter case; cannot safely store them on every platform");
    }
  }
  return {};
}

// One attachment file name must name one asset across the whole library.
core::Result<void> check_shared_attachments(const DocumentMap& documents) {
  std::map<std::string, std::string> asset_by_filename;
  for (const auto& [path, document] : documents) {
    if (!document.metadata.is_object()) continue;
    const auto files = document.metadata.find("files");
    if (files == document.metadata.end() || !files->is_array()) continue;
    for (const nlohmann::json& entry : *files) {
      if (!entry.is_object()) continue;
      const auto filename = entry.find("filename");
      const auto asset = entry.find("asset");
      if (filename == entry.end() || asset == entry.end() || !filename->is_string() || !asset->is_string()) continue;
      const auto [seen, inserted] =
          asset_by_filename.emplace(filename->get<std::string>(), asset->get<std::string>());
      if (!inserted && seen->second != asset->get_ref<const std::string&>()) {
        return core::fail("Shared attachment changed; restore its other version separately");
      }
    }
  }
  return {};
}

// The rows of the incoming documents: routing, labels, notes, folders and links over the whole library, runs.
core::Result<void> project_imported_documents(core::Connection& c, const std::vector<Document>& documents,
                                              const DocumentMap& library, const RoutingDelta& routing,
                                              bool rebuild_folders, const DocumentAppliers& appliers) {
  QUILLET_TRY(create_shared_folder_routing_tables(c));
  QUILLET_TRY(apply_routing_delta(routing, c));
  for (const Document& d : documents) {
    if (d.kind == "label") QUILLET_TRY(appliers.label(c, d));
  }
  for (const Document& d : documents) {
    if (d.kind == "note") QUILLET_TRY(appliers.note(c, d));
  }
  if (rebuild_folders) QUILLET_TRY(appliers.folders_and_links(c, library));
  for (const Document& d : documents) {
    if (d.kind == "run") QUILLET_TRY(appliers.run(c, d));
  }
  return {};
}

core::Result<void> commit_rows(core::Connection& c, const ImportRequest& request, const DocumentMap& library,
                               const std::optional<std::string>& commit_id, const DocumentAppliers& appliers) {
  bool rebuild_folders = false;
  for (const Document& d : request.documents) {
    rebuild_folders = rebuild_folders || d.kind == "folder" || d.kind == "label" || d.kind == "note";
  }
  auto transaction = QUILLET_TRY(core::Transaction::begin(c));
  QUILLET_TRY(project_imported_documents(c, request.documents, library, request.routing, rebuild_folders, appliers));
  const DocumentMap incoming = index_documents_by_path(request.documents);
  QUILLET_TRY(record_document_checksums(c, incoming));
  for (const auto& [path, document] : incoming) QUILLET_TRY(append_document_journal(c, "import", path, "saved"));
  QUILLET_TRY(c.execute("DELETE FROM document_dirty"));
  if (commit_id) QUILLET_TRY(record_device_commit(c, *commit_id));
  QUILLET_TRY(clear_routing_dirty(c));
  return transaction.commit();
}

}  // namespace

core::Result<void> rehearse_in_savepoint(core::Connection& c, std::string_view name,
                                         const std::function<core::Result<void>()>& body) {
  const bool outermost = c.is_autocommit();
  QUILLET_TRY(c.execute(core::concat({"SAVEPOINT ", name})));
  core::Result<void> outcome = body();
  core::Result<void> rolled_back = c.execute(core::concat({"ROLLBACK TO ", name}));
  core::Result<void> released = rolled_back ? c.execute(core::concat({"RELEASE ", name})) : core::Result<void>{};
  // RELEASE after a failed ROLLBACK TO would keep the body's changes, and a failed RELEASE leaves the savepoint's
  // transaction open: either way, a transaction the savepoint began is rolled back whole.
  if ((!rolled_back || !released) && outermost && !c.is_autocommit()) (void)c.execute("ROLLBACK");
  if (!rolled_back) return rolled_back;
  if (!released) return released;
  return outcome;
}

core::Result<void> retire_trash_copy(const Document& incoming, std::vector<DocumentFileChange>& writes) {
  const std::string path = document_relative_path(incoming.kind, incoming.id);
  const fs::path file = document_store_dir() / "trash" / path;
  if (!QUILLET_TRY(store_entry_exists(file))) return {};
  const Document trashed = QUILLET_TRY(load_document_file(file));
  DocumentWriteQueue queue;
  QUILLET_TRY(keep_previous_version(trashed, incoming, queue));
  append_write_queue(std::move(queue), writes);
  writes.push_back({core::concat({"trash/", path}), std::nullopt});
  return {};
}

DocumentMap index_documents_by_path(const std::vector<Document>& documents) {
  DocumentMap map;
  for (const Document& d : documents) map.insert_or_assign(document_relative_path(d.kind, d.id), d);
  return map;
}

core::Result<std::optional<std::string>> write_routing_device_commit(const RoutingDelta& routing,
                                                                     std::vector<DocumentFileChange>& writes) {
  if (routing.empty()) return std::nullopt;
  DeviceCommit commit;
  commit.id = QUILLET_TRY(core::Uuid::new_v4()).to_string();
  commit.routing = routing;
  writes.push_back({core::concat({"device-commits/", commit.id, ".json"}), core::json::to_text(commit)});
  return commit.id;
}

core::Result<std::vector<std::string>> import_documents_into_database(db::AppDatabase& database, core::Connection& c,
                                                                      ImportRequest request,
                                                                      const DocumentAppliers& appliers) {
  QUILLET_TRY(database.replay_pending_document_commit(c));
  QUILLET_TRY(database.commit_document_changes(c));
  DocumentMap local = QUILLET_TRY(load_library_documents());
  for (const auto& [path, expected] : request.expected_local) QUILLET_TRY(check_expected_local(local, path, expected));

  std::vector<DocumentFileChange> writes = std::move(request.writes);
  std::vector<std::string> ids;
  std::set<std::string> checked_assets;
  for (const Document& d : request.documents) {
    QUILLET_TRY(verify_document_checksum(d));
    for (const std::string& asset : document_asset_references(d)) {
      if (checked_assets.insert(asset).second) QUILLET_TRY(check_referenced_asset(asset));
    }
    const std::string path = document_relative_path(d.kind, d.id);
    QUILLET_TRY(check_letter_case(local, path));
    const auto expected = request.expected_local.find(path);
    if (expected == request.expected_local.end()) return core::fail(kLocalChanged);
    QUILLET_TRY(check_expected_local(local, path, expected->second));

    bool replaced_version_kept = false;
    if (const auto current = local.find(path); request.archive_previous && current != local.end()) {
      DocumentWriteQueue queue;
      QUILLET_TRY(keep_previous_version(current->second, d, queue));
      replaced_version_kept = !queue.empty();
      append_write_queue(std::move(queue), writes);
    }
    ids.push_back(d.id);
    QUILLET_TRY(verify_document_checksum(d));
    writes.push_back({core::concat({"library/", path}), QUILLET_TRY(encode_document(d, true))});
    // The removal of an earlier previous version comes before the Trash rule, which may put the Trash copy there:
    // the batch applies in order, so the copy that must not be lost is the one that stays.
    if (!request.archive_previous) writes.push_back({core::concat({"recovery/", path}), std::nullopt});
    if (!replaced_version_kept) QUILLET_TRY(retire_trash_copy(d, writes));
    local.insert_or_assign(path, d);
  }

  const fs::path root = document_store_dir();
  DeletionQueue intents = QUILLET_TRY(load_deletion_intents(root));
  bool withdrawn = false;
  for (const Document& d : request.documents) {
    withdrawn = withdraw_deletion_intent(intents, document_relative_path(d.kind, d.id)) || withdrawn;
  }
  if (withdrawn) writes.push_back({std::string(kDeletionQueuePath), serialize_deletion_state(intents)});

  QUILLET_TRY(check_shared_attachments(local));

  std::vector<DocumentFileChange> hook_writes;
  QUILLET_TRY(rehearse_in_savepoint(c, "validate_documents", [&]() -> core::Result<void> {
    QUILLET_TRY(project_imported_documents(c, request.documents, local, request.routing, true, appliers));
    if (request.review_hook) hook_writes = QUILLET_TRY(request.review_hook(c, request.documents));
    return {};
  }));
  for (DocumentFileChange& write : hook_writes) writes.push_back(std::move(write));

  const std::optional<std::string> commit_id = QUILLET_TRY(write_routing_device_commit(request.routing, writes));

  database.set_document_commit_pending(true);
  QUILLET_TRY(commit_document_file_changes(root, writes));
  QUILLET_TRY(commit_rows(c, request, local, commit_id, appliers));
  database.set_document_commit_pending(false);
  return ids;
}

core::Result<bool> import_documents(db::AppDatabase& database, std::vector<Document> documents,
                                    ExpectedLocal expected_local, const RoutingProducer& producer,
                                    RepositoryBoundary* boundary) {
  if (boundary != nullptr) {
    const RoutingProducer wrapped = [&database, &producer](core::Connection& c)
        -> core::Result<std::optional<RoutedWrites>> {
      QUILLET_TRY(database.replay_pending_document_commit(c));
      QUILLET_TRY(database.commit_document_changes(c));
      return producer(c);
    };
    return boundary->import_documents(std::move(documents), std::move(expected_local), wrapped);
  }
  return database.with_connection([&](core::Connection& c) -> core::Result<bool> {
    QUILLET_TRY(database.replay_pending_document_commit(c));
    QUILLET_TRY(database.commit_document_changes(c));
    std::optional<RoutedWrites> routed = QUILLET_TRY(producer(c));
    if (!routed) return false;
    ImportRequest request{.documents = std::move(documents),
                          .expected_local = std::move(expected_local),
                          .writes = std::move(routed->writes),
                          .archive_previous = true,
                          .review_hook = {},
                          .routing = std::move(routed->routing)};
    QUILLET_TRY(import_documents_into_database(database, c, std::move(request)));
    return true;
  });
}

core::Result<void> import_restored_document(db::AppDatabase& database, const Document& document) {
  ExpectedLocal expected{{document_relative_path(document.kind, document.id), std::nullopt}};
  const RoutingProducer no_routing = [](core::Connection&) -> core::Result<std::optional<RoutedWrites>> {
    return RoutedWrites{};
  };
  QUILLET_TRY(import_documents(database, {document}, std::move(expected), no_routing));
  return {};
}

core::Result<bool> import_documents(std::vector<Document> documents, ExpectedLocal expected_local,
                                    const RoutingProducer& producer, RepositoryBoundary* boundary) {
  return import_documents(db::app_database(), std::move(documents), std::move(expected_local), producer, boundary);
}

}  // namespace quillet::documents
