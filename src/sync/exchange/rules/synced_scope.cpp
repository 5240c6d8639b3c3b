#include "sync/exchange/rules/synced_scope.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "db/db.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/placement.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/deletion_intents.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "sync/exchange/rules/removal_rules.h"

namespace quillet::sync {

namespace {

struct IncomingPath {
  std::string path;
  std::string kind;
};

bool exists_in_store(std::string_view area, const std::string& path) {
  const auto found = documents::store_entry_exists(documents::document_store_dir() / area / path);
  return found.value_or(false);  // a failing status query counts as absent
}

core::Result<documents::RoutingDelta> synced_routing(core::Connection& c, const std::string& connection_id,
                                                     const std::vector<IncomingPath>& incoming,
                                                     const documents::ExpectedLocal& expected_local,
                                                     const std::set<std::string>& routed_paths) {
  const documents::Registry registry = QUILLET_TRY(documents::load_shared_folder_registry(c));
  const bool connected = std::any_of(registry.folders.begin(), registry.folders.end(), [&](const auto& f) {
    return f.id == connection_id && f.connected;
  });
  if (!connected) return core::fail("Shared folder is not connected");

  documents::RoutingDelta routing;
  for (const IncomingPath& item : incoming) {
    if (!routed_paths.contains(item.path)) continue;
    std::set<std::string> folders = QUILLET_TRY(documents::document_shared_folder_ids(c, item.path));
    folders.insert(connection_id);
    routing.assignments.push_back({.document_path = item.path, .folder_ids = {folders.begin(), folders.end()}});
  }
  const documents::DeletionQueue intents =
      QUILLET_TRY(documents::load_deletion_intents(documents::document_store_dir()));
  for (const IncomingPath& item : incoming) {
    const auto expected = expected_local.find(item.path);
    if (expected == expected_local.end() || expected->second) continue;
    if (item.kind == "note" || item.kind == "folder") {
      const auto origin = QUILLET_TRY(documents::lookup_document_origin(c, item.path));
      const auto intent = intents.intents.find(item.path);
      const bool purged = intent != intents.intents.end() && intent->second.purged.has_value();
      if (!origin && !exists_in_store("trash", item.path) && !exists_in_store("recovery", item.path) && !purged) {
        routing.origins.insert_or_assign(item.path, connection_id);
      }
    }
    if (!routed_paths.contains(item.path)) {
      const std::set<std::string> folders = QUILLET_TRY(documents::document_shared_folder_ids(c, item.path));
      routing.assignments.push_back({.document_path = item.path, .folder_ids = {folders.begin(), folders.end()}});
    }
  }
  return routing;
}

}  // namespace

core::Result<void> import_synced_documents(db::AppDatabase& database, std::string_view connection_id,
                                           std::vector<documents::Document> documents,
                                           documents::ExpectedLocal expected_local,
                                           const std::set<std::string>& routed_paths,
                                           documents::RepositoryBoundary* boundary) {
  documents::RoutingProducer producer;
  if (connection_id.empty()) {
    producer = hand_over_reviewed_routing({}, std::make_shared<std::optional<std::vector<documents::DocumentFileChange>>>(
                                                  std::vector<documents::DocumentFileChange>{}));
  } else {
    if (!database.document_store_ready()) return core::fail(db::kStorageBlocked);
    std::vector<IncomingPath> incoming;
    for (const documents::Document& d : documents) {
      incoming.push_back({documents::document_relative_path(d.kind, d.id), d.kind});
    }
    producer = [connection = std::string(connection_id), incoming = std::move(incoming), &expected_local,
                &routed_paths](core::Connection& c) -> core::Result<std::optional<documents::RoutedWrites>> {
      documents::RoutedWrites routed;
      routed.routing = QUILLET_TRY(synced_routing(c, connection, incoming, expected_local, routed_paths));
      return routed;
    };
  }
  // The expectations stay readable for the producer; the import takes its own copy.
  documents::ExpectedLocal expected = expected_local;
  QUILLET_TRY(documents::import_documents(database, std::move(documents), std::move(expected), producer, boundary));
  return {};
}

core::Result<void> import_synced_documents(std::string_view connection_id, std::vector<documents::Document> documents,
                                           documents::ExpectedLocal expected_local,
                                           const std::set<std::string>& routed_paths,
                                           documents::RepositoryBoundary* boundary) {
  return import_synced_documents(db::app_database(), connection_id, std::move(documents), std::move(expected_local),
                                 routed_paths, boundary);
}

}  // namespace quillet::sync
