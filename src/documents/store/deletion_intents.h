// The deletion queue "exchange/deletion-intents.json" of the document store: for every deleted document path,
// where its deletion still has to be carried out (sync locations by their digest), and the state of the
// Shared-folder moves that act on the same documents.
//
// A DeletionQueue is a plain value owned by its caller: no lock, no file access after loading except the one
// routing snapshot that the first recording builds from the library. The file is never written in place: the
// caller stages serialize_deletion_state of the queue in its open pending batch, and loads the queue after
// opening that batch, so that no other batch replaces the file in between.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

class PendingBatch;

// A replica that a Shared-folder move left behind: the move and the versions it saw, by source folder.
struct ReplicaRemoval {
  std::optional<std::string> move_id;
  std::map<std::string, std::string> source_versions;
  friend bool operator==(const ReplicaRemoval&, const ReplicaRemoval&) = default;
};
const core::json::RecordSpec& describe(const ReplicaRemoval*);

// One deletion. Sets are kept in ascending byte order without repeats.
struct Intent {
  std::string generation;
  std::vector<std::string> completed_in;
  std::optional<std::string> purged;
  std::optional<std::vector<std::string>> targets;
  std::optional<ReplicaRemoval> replica;
  std::optional<std::vector<std::string>> authorizing_anchors;
  friend bool operator==(const Intent&, const Intent&) = default;
};
const core::json::RecordSpec& describe(const Intent*);

struct SourceVersion {
  std::string document_path;
  std::string checksum;
  friend bool operator==(const SourceVersion&, const SourceVersion&) = default;
};
const core::json::RecordSpec& describe(const SourceVersion*);

struct MoveItem {
  std::string memo_id;
  std::vector<std::string> assignments;
  std::vector<std::string> source_anchors;
  std::string state;  // "publishing", "removing" (in flight), "completed", "cancelled", "superseded"
  std::vector<std::string> completed_in;
  std::map<std::string, std::map<std::string, SourceVersion>> source_versions;
  std::optional<std::string> error;
  friend bool operator==(const MoveItem&, const MoveItem&) = default;
};
const core::json::RecordSpec& describe(const MoveItem*);

struct SharedMove {
  std::string id;
  std::string generation;
  std::uint64_t routing_revision = 0;
  std::string destination;
  std::vector<std::string> source_ids;
  std::map<std::string, MoveItem> items;
  friend bool operator==(const SharedMove&, const SharedMove&) = default;
};
const core::json::RecordSpec& describe(const SharedMove*);

// What the library looked like, for the routing of deletions: built once per queue value, never stored.
struct RoutingSnapshot {
  std::set<std::string> library_paths;
  std::map<std::string, std::set<std::string>> anchors_by_path;
  std::map<std::string, std::set<std::string>> routed_folders_by_path;
};

struct DeletionQueue {
  std::optional<RoutingSnapshot> routing_snapshot;
  std::map<std::string, Intent> intents;
  std::map<std::string, SharedMove> moves;
};

// The relative path of the queue file under the store's root.
inline constexpr std::string_view kDeletionQueuePath = "exchange/deletion-intents.json";

// sha256_hex of a sync location's text: the only way intents name locations.
std::string location_digest(std::string_view location);

// Reads a queue file: the object {"intents", "moves" (optional)}, or the older form that is the intents map
// itself. Unknown keys are skipped, a repeated key of a record is refused, records may be arrays of their fields.
// Fails with "data did not match any variant of untagged enum StoredState" when neither form fits.
core::Result<DeletionQueue> parse_deletion_state(std::string_view bytes);

// The stored text: compact, "intents" then "moves", maps and sets in byte order, record keys in declared order.
std::string serialize_deletion_state(const DeletionQueue& queue);

// The queue of the store under `root`: the empty queue when the file does not exist, the read error otherwise.
core::Result<DeletionQueue> load_deletion_intents(const std::filesystem::path& root);

// Stages the queue's text under kDeletionQueuePath in the batch.
core::Result<void> stage_deletion_queue(const DeletionQueue& queue, PendingBatch& batch);

// Puts a fresh intent for `path` (new generation, nothing completed, no targets, replica or anchors), replacing
// the earlier one.
core::Result<void> put_plain_deletion_intent(DeletionQueue& queue, std::string_view path);

// Removes the intent of `path` unless it carries a replica; whether one was removed.
bool withdraw_deletion_intent(DeletionQueue& queue, std::string_view path);

// None when `path` has no intent; else whether the deletion is still due in `location`.
std::optional<bool> replica_removal_pending(const DeletionQueue& queue, std::string_view path,
                                            std::string_view location);

// Records the deletion of the library document at `path`: without a stored Shared-folder registry a plain intent;
// with one, an intent whose targets are the locations of the Shared folders that held the document and whose
// anchors are the ids that reached it; in-flight move items of the path are superseded. On error the intents and
// moves stay as they were.
core::Result<void> record_deletion_intent(DeletionQueue& queue, core::Connection& c, std::string_view path);

}  // namespace quillet::documents
