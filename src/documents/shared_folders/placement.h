// Routing of documents into Shared folders: which documents of the library each connected Shared folder must
// hold, worked out from the explicit assignments (`document_shared_folders`), the document origins
// (`document_origins`), the registry (connected and sync_local flags, links, withdrawn paths) and the library's
// documents themselves (their folder, labels and runs).
//
// A document travels with what it needs on the other side: its folder chain, for a note its labels and its runs.
// Device-only documents (a fast-record note, a run of an assistant chat) never leave this device. Maps and sets
// are ordered by the byte order of their texts. The database reads run on the caller's connection inside
// whatever transaction it holds and see its uncommitted changes; nothing here writes.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "documents/shared_folders/registry.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

struct Document;

// The library's documents by relative document path.
using DocumentMap = std::map<std::string, Document>;

// The assigned id that stands for every connected folder with sync_local set. It is never stored; routing adds it
// in memory to the documents made on this device.
inline constexpr std::string_view kLocalAssignment = "local";

// Document path -> assigned ids (Shared-folder ids, and "local" once marked).
using AssignmentMap = std::map<std::string, std::set<std::string>>;
// Document path -> origin id: "local" (made in this library) or the id of the Shared folder it came from.
using OriginMap = std::map<std::string, std::string>;
// Connected Shared-folder id -> the document paths that folder must hold.
using FolderContents = std::map<std::string, std::set<std::string>>;

// The explicitly assigned ids of one path (empty when it has none).
core::Result<std::set<std::string>> document_shared_folder_ids(core::Connection& c, std::string_view path);
// Every row of `document_shared_folders`.
core::Result<AssignmentMap> load_shared_folder_assignments(core::Connection& c);
// Every row of `document_origins`.
core::Result<OriginMap> load_document_origins(core::Connection& c);

// Adds "local" to the notes, folders and runs whose origin is "local" (creating their entry when they have no
// explicit assignment), when some connected folder has sync_local set; otherwise returns the map unchanged.
AssignmentMap mark_local_sync_assignments(const std::vector<SharedFolder>& folders, AssignmentMap assignments,
                                          const OriginMap& origins);

struct EffectiveAssignments {
  Registry registry;
  AssignmentMap assignments;  // with "local" marked
};
// The registry, then the stored assignments with "local" marked from the stored origins.
core::Result<EffectiveAssignments> load_effective_assignments(core::Connection& c);

// The connected folders reachable from `folder_id` through links over connected folders, itself included; empty
// when the folder is not connected (a disconnected folder cuts a chain of links).
std::set<std::string> linked_folder_closure(const Registry& registry, std::string_view folder_id);

// Whether the registry withdrew the document at `path` from the folder.
bool is_path_excluded(const std::map<std::string, std::vector<std::string>>& excluded_paths, std::string_view path,
                      std::string_view folder_id);

// The connected folders that the assigned ids of `path` reach: each id expanded over links ("local" to the
// closures of every connected folder with sync_local set), minus the folders the path was withdrawn from.
std::set<std::string> effective_folder_ids(const Registry& registry, std::string_view path,
                                           const std::set<std::string>& assigned);

// A fast-record note, or a run of an assistant chat.
bool is_device_only_document(const Document& document);

// Adds to `paths` every document of the map reachable from them over routing dependencies (a document's parent
// folder; for a note also its labels, then its runs), following only documents of the map. Unless
// `keep_device_only`, device-only documents are removed from `paths` and not followed.
void routing_closure(const DocumentMap& documents, std::set<std::string>& paths, bool keep_device_only);

// For every connected folder of the registry (empty sets included), the documents it must hold: each assigned
// document of the map (a run whose note is in the map follows its note instead of its own assignment) in the
// folders its assigned ids reach, closed over routing dependencies, then minus every path withdrawn from that
// folder. Never holds a device-only document.
FolderContents shared_folder_contents(const Registry& registry, const AssignmentMap& assignments,
                                      const DocumentMap& documents);

// For each document reached by an assigned document, the assigned ids (as stored, "local" not expanded, no links
// and no withdrawals applied) whose documents reach it through routing_closure. Paths reached by none are absent.
core::Result<AssignmentMap> routed_folder_ids_by_document(core::Connection& c, const DocumentMap& documents);

// What deciding the Shared folders of single documents needs: the registry, the origins and the explicit
// assignments, read once.
struct SharedFolderPlacement {
  Registry registry;
  OriginMap origins;
  AssignmentMap assignments;
};

// Loads the registry, the rows of `document_origins` and those of `document_shared_folders`. Fails with the
// storage error or the registry's.
core::Result<SharedFolderPlacement> load_shared_folder_placement(core::Connection& c);

// The ids of the Shared folders the document at `path` is assigned to, before its dependencies are followed,
// given its origin (none when it has no origin row): effective_folder_ids of its explicit assignments, with
// "local" added when it originates here and local sync applies to it. Empty means it is not assigned anywhere.
std::set<std::string> effective_document_shared_folders(const SharedFolderPlacement& placement, std::string_view path,
                                                        std::optional<std::string_view> origin);

}  // namespace quillet::documents
