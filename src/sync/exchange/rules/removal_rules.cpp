#include "sync/exchange/rules/removal_rules.h"

#include <algorithm>
#include <utility>

#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/placement.h"
#include "documents/shared_folders/registry.h"
#include "documents/store/areas.h"
#include "documents/store/paths.h"

namespace quillet::sync {

namespace {

using documents::AssignmentMap;
using documents::Registry;

constexpr std::string_view kLocalOrigin = "local";

bool includes(const std::set<std::string>& outer, const std::set<std::string>& inner) {
  return std::includes(outer.begin(), outer.end(), inner.begin(), inner.end());
}

// The union of the connected components of the folders a document is assigned to; "local" stands for every
// connected folder with Local on.
std::set<std::string> folder_reach(const Registry& registry, const std::set<std::string>& assigned) {
  std::set<std::string> reach;
  for (const std::string& id : assigned) {
    if (id != documents::kLocalAssignment) {
      reach.merge(documents::linked_folder_closure(registry, id));
      continue;
    }
    for (const documents::SharedFolder& f : registry.folders) {
      if (f.connected && f.sync_local) reach.merge(documents::linked_folder_closure(registry, f.id));
    }
  }
  return reach;
}

// Whether Local sync would bring the document back into the source component: it originates here and the first
// connected Local folder of the component has a component folder that the document is not withdrawn from.
core::Result<bool> local_sync_includes_memo(core::Connection& c, const Registry& registry, std::string_view path,
                                            const std::set<std::string>& component) {
  const std::optional<std::string> origin = QUILLET_TRY(documents::lookup_document_origin(c, path));
  if (origin != kLocalOrigin) return false;
  const auto first = std::find_if(registry.folders.begin(), registry.folders.end(),
                                  [&](const documents::SharedFolder& f) {
                                    return f.connected && f.sync_local && component.contains(f.id);
                                  });
  if (first == registry.folders.end()) return false;
  return std::any_of(component.begin(), component.end(), [&](const std::string& id) {
    return !documents::is_path_excluded(registry.excluded_paths, path, id);
  });
}

}  // namespace

core::Result<ReplicaRemoval> check_shared_memo_removal(core::Connection& c, std::string_view folder_id,
                                                       std::string_view removed_path,
                                                       const RemovalDisregard& disregard) {
  if (folder_id.empty()) return std::nullopt;
  const std::string removed(removed_path);
  documents::DocumentMap library = QUILLET_TRY(documents::load_library_documents());
  for (const std::string& path : disregard.documents) library.erase(path);
  const Registry registry = QUILLET_TRY(documents::load_shared_folder_registry(c));
  const std::set<std::string> component = documents::linked_folder_closure(registry, folder_id);
  if (component.empty()) return core::fail("Shared folder is no longer connected; refresh review");

  AssignmentMap stored = QUILLET_TRY(documents::load_shared_folder_assignments(c));
  for (const auto& [path, folders] : disregard.memberships) {
    const auto found = stored.find(path);
    if (found == stored.end()) continue;
    for (const std::string& id : folders) found->second.erase(id);
  }
  const documents::OriginMap origins = QUILLET_TRY(documents::load_document_origins(c));
  const AssignmentMap effective = documents::mark_local_sync_assignments(registry.folders, stored, origins);

  documents::FolderContents contents = documents::shared_folder_contents(registry, effective, library);
  std::set<std::string> required = std::move(contents[std::string(folder_id)]);
  required.erase(removed);
  documents::routing_closure(library, required, false);
  if (required.contains(removed)) {
    return core::fail("This document is required by a shared memo; restore its cloud copy or remove its owners first");
  }

  std::set<std::string> keeping;
  if (const auto found = stored.find(removed); found != stored.end()) {
    std::set_difference(found->second.begin(), found->second.end(), component.begin(), component.end(),
                        std::inserter(keeping, keeping.end()));
  }
  std::set<std::string> remaining;
  for (const auto& [path, document] : library) {
    if (path != removed) remaining.insert(path);
  }
  documents::routing_closure(library, remaining, true);
  const auto assigned = effective.find(removed);
  const std::set<std::string> reach =
      assigned == effective.end() ? std::set<std::string>{} : folder_reach(registry, assigned->second);
  if (keeping.empty() && includes(component, reach) && !remaining.contains(removed)) return std::nullopt;

  if (QUILLET_TRY(local_sync_includes_memo(c, registry, removed, component))) {
    return core::fail(
        "Local sync still includes this memo in the source folder. Restore its cloud copy, or turn off Local in the "
        "source component before removing only that copy");
  }
  return keeping;
}

void insert_deletion_intent(documents::DeletionQueue& queue, std::string_view path, std::string generation,
                            std::vector<std::string> targets, std::optional<documents::ReplicaRemoval> replica) {
  documents::Intent intent;
  intent.generation = std::move(generation);
  intent.targets = std::move(targets);
  intent.replica = std::move(replica);
  queue.intents.insert_or_assign(std::string(path), std::move(intent));
}

documents::RoutingProducer prepare_replica_removal(std::string folder_id, std::string removed_path,
                                                   std::string operation_id) {
  return [folder_id = std::move(folder_id), removed_path = std::move(removed_path),
          operation_id = std::move(operation_id)](
             core::Connection& c) -> core::Result<std::optional<documents::RoutedWrites>> {
    const ReplicaRemoval keeping = QUILLET_TRY(check_shared_memo_removal(c, folder_id, removed_path));
    if (!keeping) return std::nullopt;
    const Registry registry = QUILLET_TRY(documents::load_shared_folder_registry(c));
    const std::set<std::string> component = documents::linked_folder_closure(registry, folder_id);

    documents::RoutedWrites routed;
    routed.routing.assignments.push_back(
        documents::Assignment{.document_path = removed_path, .folder_ids = {keeping->begin(), keeping->end()}});
    documents::DeletionQueue queue = QUILLET_TRY(documents::load_deletion_intents(documents::document_store_dir()));
    std::set<std::string> anchors;
    for (const documents::SharedFolder& f : registry.folders) {
      if (component.contains(f.id)) anchors.insert(documents::location_digest(f.location));
    }
    insert_deletion_intent(queue, removed_path, operation_id, {anchors.begin(), anchors.end()},
                           documents::ReplicaRemoval{});
    routed.writes.push_back(
        {std::string(documents::kDeletionQueuePath), documents::serialize_deletion_state(queue)});
    return routed;
  };
}

documents::RoutingProducer hand_over_reviewed_routing(documents::RoutingDelta routing, PreparedWrites slot) {
  return [routing = std::move(routing), slot = std::move(slot)](
             core::Connection&) -> core::Result<std::optional<documents::RoutedWrites>> {
    if (!slot || !slot->has_value()) return core::fail("Reviewed routing already prepared");
    documents::RoutedWrites routed{.routing = routing, .writes = std::move(**slot)};
    slot->reset();
    return routed;
  };
}

}  // namespace quillet::sync
