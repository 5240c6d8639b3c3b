// The shared memo removal rules: when the copy of a document disappears from one Shared folder and the user
// confirms the removal, whether the document may simply go, whether only that folder's part of its routing may go
// while other folders keep it (a replica removal), or whether the removal is refused. Also the routing producers
// that hand a replica removal or a reviewed routing change to an import.
//
// The check reads the library, the registry, the assignments and the origins each time and writes nothing. The
// producers run inside documents::import_documents, under the database lock it holds, and are applied only by it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "documents/import/import.h"
#include "documents/store/deletion_intents.h"

namespace quillet::core {
class Connection;
}

namespace quillet::sync {

// The answer of the check: no replica removal needed (none), or the folders outside the source component that keep
// the document (possibly empty).
using ReplicaRemoval = std::optional<std::set<std::string>>;

// What a check leaves out: memberships already being removed (path -> folder ids) and documents already gone.
struct RemovalDisregard {
  std::map<std::string, std::set<std::string>> memberships;
  std::set<std::string> documents;
};

// Decides the removal of `removed_path` from the Shared folder `folder_id`:
//  - an empty folder id needs no replica removal (nothing is read);
//  - "Shared folder is no longer connected; refresh review" when the folder has no connected component;
//  - "This document is required by a shared memo; restore its cloud copy or remove its owners first" when the
//    source folder's other documents still need it (over routing dependencies, device-only documents not followed);
//  - no replica removal when no folder outside the source component keeps it, its folder reach lies within the
//    component and no other library document needs it;
//  - otherwise "Local sync still includes this memo in the source folder. Restore its cloud copy, or turn off Local
//    in the source component before removing only that copy" when the document originates here and the first
//    connected Local folder of the component has a component folder it is not withdrawn from;
//  - otherwise a replica removal keeping the folders of its stored assignment outside the component.
// Load errors are returned unchanged.
core::Result<ReplicaRemoval> check_shared_memo_removal(core::Connection& c, std::string_view folder_id,
                                                       std::string_view removed_path,
                                                       const RemovalDisregard& disregard = {});

// Adds or replaces the intent of `path`: `generation`, `targets`, the replica part, nothing completed, no purge
// and no anchors.
void insert_deletion_intent(documents::DeletionQueue& queue, std::string_view path, std::string generation,
                            std::vector<std::string> targets, std::optional<documents::ReplicaRemoval> replica);

// The producer of a replica removal of `removed_path` from `folder_id` as the operation `operation_id`: the check's
// failure; nothing when no replica removal is needed; else the routing {removed_path -> keeping folders} and the
// deletion queue with the replica intent (generation = operation id, targets = location digests of the source
// component's folders in registry order, as an ordered set).
documents::RoutingProducer prepare_replica_removal(std::string folder_id, std::string removed_path,
                                                   std::string operation_id);

// The producer that hands a reviewed routing to the import: a copy of `routing` with the writes taken out of
// `slot`; "Reviewed routing already prepared" when the slot was taken before.
using PreparedWrites = std::shared_ptr<std::optional<std::vector<documents::DocumentFileChange>>>;
documents::RoutingProducer hand_over_reviewed_routing(documents::RoutingDelta routing, PreparedWrites slot);

}  // namespace quillet::sync
