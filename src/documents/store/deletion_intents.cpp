#include "documents/store/deletion_intents.h"

#include <algorithm>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/uuid.h"
#include "documents/shared_folders/placement.h"
#include "documents/store/areas.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const ReplicaRemoval*) {
  static const auto spec = core::json::record<ReplicaRemoval>("ReplicaRemoval", core::json::open)
                               .field<&ReplicaRemoval::move_id>("move_id")
                               .field<&ReplicaRemoval::source_versions>("source_versions")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const Intent*) {
  static const auto spec = core::json::record<Intent>("Intent", core::json::open)
                               .field<&Intent::generation>("generation")
                               .field<&Intent::completed_in>("completed_in")
                               .field<&Intent::purged>("purged", core::json::defaulted, core::json::omit_none)
                               .field<&Intent::targets>("targets", core::json::defaulted, core::json::omit_none)
                               .field<&Intent::replica>("replica", core::json::defaulted, core::json::omit_none)
                               .field<&Intent::authorizing_anchors>("authorizing_anchors", core::json::defaulted,
                                                                    core::json::omit_none)
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SourceVersion*) {
  static const auto spec = core::json::record<SourceVersion>("SourceVersion", core::json::open)
                               .field<&SourceVersion::document_path>("document_path")
                               .field<&SourceVersion::checksum>("checksum")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const MoveItem*) {
  static const auto spec = core::json::record<MoveItem>("MoveItem", core::json::open)
                               .field<&MoveItem::memo_id>("memo_id")
                               .field<&MoveItem::assignments>("assignments")
                               .field<&MoveItem::source_anchors>("source_anchors")
                               .field<&MoveItem::state>("state")
                               .field<&MoveItem::completed_in>("completed_in", core::json::defaulted)
                               .field<&MoveItem::source_versions>("source_versions", core::json::defaulted)
                               .field<&MoveItem::error>("error", core::json::defaulted)
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const SharedMove*) {
  static const auto spec = core::json::record<SharedMove>("SharedMove", core::json::open)
                               .field<&SharedMove::id>("id")
                               .field<&SharedMove::generation>("generation")
                               .field<&SharedMove::routing_revision>("routing_revision")
                               .field<&SharedMove::destination>("destination")
                               .field<&SharedMove::source_ids>("source_ids")
                               .field<&SharedMove::items>("items")
                               .build();
  return spec;
}

namespace {

// The current stored form.
struct StoredQueue {
  std::map<std::string, Intent> intents;
  std::map<std::string, SharedMove> moves;
};

const core::json::RecordSpec& describe(const StoredQueue*) {
  static const auto spec = core::json::record<StoredQueue>("StoredQueue", core::json::open)
                               .field<&StoredQueue::intents>("intents")
                               .field<&StoredQueue::moves>("moves", core::json::defaulted)
                               .build();
  return spec;
}

void normalise_set(std::vector<std::string>& set) {
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
}

void normalise_set(std::optional<std::vector<std::string>>& set) {
  if (set) normalise_set(*set);
}

// Sets read from a file may come in any order and with repeats; in memory they are sorted and unique.
void normalise_sets(DeletionQueue& queue) {
  for (auto& [path, intent] : queue.intents) {
    normalise_set(intent.completed_in);
    normalise_set(intent.targets);
    normalise_set(intent.authorizing_anchors);
  }
  for (auto& [id, move] : queue.moves) {
    normalise_set(move.source_ids);
    for (auto& [path, item] : move.items) {
      normalise_set(item.assignments);
      normalise_set(item.source_anchors);
      normalise_set(item.completed_in);
    }
  }
}

bool in_flight(const MoveItem& item) { return item.state == "publishing" || item.state == "removing"; }

std::vector<std::string> sorted(const std::set<std::string>& set) { return {set.begin(), set.end()}; }

core::Result<RoutingSnapshot> build_routing_snapshot(core::Connection& c, const SharedFolderPlacement& placement) {
  const DocumentMap library = QUILLET_TRY(read_document_area("library", read_unverified_document));
  const auto contents = QUILLET_TRY(load_shared_folder_contents(c, library));
  RoutingSnapshot snapshot;
  for (const auto& [folder, paths] : contents) {
    for (const std::string& path : paths) snapshot.routed_folders_by_path[path].insert(folder);
  }
  for (const auto& [path, document] : library) {
    snapshot.library_paths.insert(path);
    std::set<std::string> anchors;
    if (const auto assigned = placement.assignments.find(path); assigned != placement.assignments.end()) {
      anchors = assigned->second;
    }
    if (const auto origin = placement.origins.find(path);
        origin != placement.origins.end() && origin->second == kLocalAssignment) {
      anchors.insert(std::string(kLocalAssignment));
    }
    snapshot.anchors_by_path.emplace(path, std::move(anchors));
  }
  return snapshot;
}

core::Result<bool> registry_is_stored(core::Connection& c) {
  auto query = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM sync_local WHERE key=?1)"));
  QUILLET_TRY(query.bind_all(kSharedFolderRegistryKey));
  const auto found = QUILLET_TRY(query.query_one([](const core::Statement& row) { return row.column_int64(0); }));
  return found.value_or(0) != 0;
}

}  // namespace

std::string location_digest(std::string_view location) { return core::sha256_hex(location); }

core::Result<DeletionQueue> parse_deletion_state(std::string_view bytes) {
  DeletionQueue queue;
  if (auto current = core::json::decode_text<StoredQueue>(bytes)) {
    queue.intents = std::move(current->intents);
    queue.moves = std::move(current->moves);
  } else if (auto legacy = core::json::decode_text<std::map<std::string, Intent>>(bytes)) {
    queue.intents = std::move(*legacy);
  } else {
    return core::fail("data did not match any variant of untagged enum StoredState");
  }
  normalise_sets(queue);
  return queue;
}

std::string serialize_deletion_state(const DeletionQueue& queue) {
  return core::json::to_text(StoredQueue{queue.intents, queue.moves});
}

core::Result<DeletionQueue> load_deletion_intents(const std::filesystem::path& root) {
  auto bytes = read_store_file(root / kDeletionQueuePath);
  if (!bytes) {
    if (is_missing_path_error(bytes.error())) return DeletionQueue{};
    return core::fail(std::move(bytes).error());
  }
  return parse_deletion_state(*bytes);
}

core::Result<void> stage_deletion_queue(const DeletionQueue& queue, PendingBatch& batch) {
  return stage_file(batch, kDeletionQueuePath, serialize_deletion_state(queue));
}

core::Result<void> put_plain_deletion_intent(DeletionQueue& queue, std::string_view path) {
  const core::Uuid generation = QUILLET_TRY(core::Uuid::new_v4());
  Intent intent;
  intent.generation = generation.to_string();
  queue.intents.insert_or_assign(std::string(path), std::move(intent));
  return {};
}

bool withdraw_deletion_intent(DeletionQueue& queue, std::string_view path) {
  const auto found = queue.intents.find(std::string(path));
  if (found == queue.intents.end() || found->second.replica) return false;
  queue.intents.erase(found);
  return true;
}

std::optional<bool> replica_removal_pending(const DeletionQueue& queue, std::string_view path,
                                            std::string_view location) {
  const auto found = queue.intents.find(std::string(path));
  if (found == queue.intents.end()) return std::nullopt;
  const Intent& intent = found->second;
  const std::string digest = location_digest(location);
  if (intent.targets && !std::binary_search(intent.targets->begin(), intent.targets->end(), digest)) return false;
  return !std::binary_search(intent.completed_in.begin(), intent.completed_in.end(), digest);
}

core::Result<void> record_deletion_intent(DeletionQueue& queue, core::Connection& c, std::string_view path) {
  const SharedFolderPlacement placement = QUILLET_TRY(load_shared_folder_placement(c));
  if (!QUILLET_TRY(registry_is_stored(c))) return put_plain_deletion_intent(queue, path);
  if (!queue.routing_snapshot) queue.routing_snapshot = QUILLET_TRY(build_routing_snapshot(c, placement));
  const RoutingSnapshot& snapshot = *queue.routing_snapshot;
  const std::string key(path);
  const Registry& registry = placement.registry;

  std::set<std::string> anchors;
  std::set<std::string> routed;
  if (snapshot.library_paths.contains(key)) {
    if (const auto a = snapshot.anchors_by_path.find(key); a != snapshot.anchors_by_path.end()) anchors = a->second;
    if (const auto r = snapshot.routed_folders_by_path.find(key); r != snapshot.routed_folders_by_path.end()) {
      routed = r->second;
    }
  } else {
    if (const auto a = placement.assignments.find(key); a != placement.assignments.end()) anchors = a->second;
    const auto origin = placement.origins.find(key);
    routed = effective_document_shared_folders(
        placement, path,
        origin == placement.origins.end() ? std::nullopt : std::optional<std::string_view>(origin->second));
  }
  for (const auto& [id, move] : queue.moves) {
    if (const auto item = move.items.find(key); item != move.items.end() && in_flight(item->second)) {
      anchors.insert(item->second.source_anchors.begin(), item->second.source_anchors.end());
    }
  }
  std::set<std::string> targets;
  for (const SharedFolder& folder : registry.folders) {
    if (routed.contains(folder.id)) targets.insert(location_digest(folder.location));
  }

  // A deleted run also removes the replicas that in-flight moves left of it in their source folders.
  if (path.size() > 4 && path.starts_with("runs/")) {
    for (const auto& [move_id, move] : queue.moves) {
      for (const auto& [item_path, item] : move.items) {
        if (item.state != "removing") continue;
        const auto held = queue.intents.find(item_path);
        if (held == queue.intents.end() || !held->second.replica || held->second.replica->move_id != move.id ||
            held->second.generation != move.generation) {
          continue;
        }
        for (const auto& [source, versions] : item.source_versions) {
          if (std::find(move.source_ids.begin(), move.source_ids.end(), source) == move.source_ids.end()) continue;
          const bool names_path = std::any_of(versions.begin(), versions.end(),
                                              [&](const auto& v) { return v.second.document_path == path; });
          if (!names_path) continue;
          const auto folder = std::find_if(registry.folders.begin(), registry.folders.end(),
                                           [&](const SharedFolder& f) { return f.id == source && f.connected; });
          if (folder != registry.folders.end() && replica_removal_pending(queue, item_path, folder->location) == true) {
            targets.insert(location_digest(folder->location));
            anchors.insert(item.source_anchors.begin(), item.source_anchors.end());
          }
        }
      }
    }
  }
  if (const auto earlier = queue.intents.find(key);
      earlier != queue.intents.end() && earlier->second.replica && earlier->second.targets) {
    for (const std::string& target : *earlier->second.targets) {
      if (!std::binary_search(earlier->second.completed_in.begin(), earlier->second.completed_in.end(), target)) {
        targets.insert(target);
      }
    }
  }

  const core::Uuid generation = QUILLET_TRY(core::Uuid::new_v4());
  for (auto& [id, move] : queue.moves) {
    if (const auto item = move.items.find(key); item != move.items.end() && in_flight(item->second)) {
      item->second.state = "superseded";
      item->second.source_versions.clear();
      item->second.error.reset();
    }
  }
  Intent intent;
  intent.generation = generation.to_string();
  intent.targets = sorted(targets);
  intent.authorizing_anchors = sorted(anchors);
  queue.intents.insert_or_assign(key, std::move(intent));
  return {};
}

}  // namespace quillet::documents
