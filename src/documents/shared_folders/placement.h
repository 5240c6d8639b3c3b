// Where documents are placed among the Shared folders: what the placement decision for one document needs (the
// registry, the document origins and the explicit assignments), and the set of folders a document belongs to.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"
#include "documents/shared_folders/registry.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The assigned id that stands for every connected folder with sync_local set.
inline constexpr std::string_view kLocalAssignment = "local";

struct SharedFolderPlacement {
  Registry registry;
  // Document path -> origin id: "local" (made in this library) or the id of the Shared folder it came from.
  std::map<std::string, std::string> origins;
  // Document path -> explicitly assigned Shared-folder ids.
  std::map<std::string, std::set<std::string>> assignments;
};

// Loads the registry, the rows of `document_origins` and those of `document_shared_folders`. Fails with the
// storage error.
core::Result<SharedFolderPlacement> load_shared_folder_placement(core::Connection& c);

// The connected folders reachable from `folder_id` through links over connected folders, itself included;
// empty when the folder is not connected.
std::set<std::string> linked_folder_closure(const Registry& registry, std::string_view folder_id);

// The ids of the Shared folders the document at `path` belongs to, given its origin entry (none when it has
// no origin row): its explicit assignments, plus local sync when it originates here and is a note, folder or
// run; each expanded over links to connected folders, minus the folders it was withdrawn from. Empty means the
// document stays on this device only.
std::set<std::string> effective_document_shared_folders(const SharedFolderPlacement& placement, std::string_view path,
                                                        std::optional<std::string_view> origin);

}  // namespace quillet::documents
