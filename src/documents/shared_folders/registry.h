// The Shared-folder registry: this device's configuration of Shared folders (the folders, the links that join
// them, the documents withdrawn from particular folders, the automatic-sync settings), stored as one JSON text
// in the table `sync_local` under the key "shared-folders".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

struct SharedFolder {
  std::string id;  // a UUID text
  std::string name;
  std::string location;    // the folder's path; empty when none is set
  bool connected = false;  // takes part in routing and sync
  bool paused = false;
  bool sync_local = false;  // also receives every document that originates on this device
  std::string checkpoint_namespace;

  bool operator==(const SharedFolder&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolder*);

// A link between two folders, by id; it joins them in both directions. Stored as a two-element array.
struct SharedFolderLink {
  std::string first;
  std::string second;

  bool operator==(const SharedFolderLink&) const = default;
};
const core::json::RecordSpec& describe(const SharedFolderLink*);

struct Registry {
  std::uint32_t schema_version = 1;
  std::uint64_t routing_revision = 0;
  std::uint8_t interval_minutes = 5;
  bool auto_merge_simple = false;
  // The older form of a folder's sync_local flag; a loaded registry never holds it.
  std::optional<std::string> default_folder_id;
  std::vector<SharedFolder> folders;
  std::vector<SharedFolderLink> links;
  // Document path -> ids of the folders that document has been withdrawn from.
  std::map<std::string, std::vector<std::string>> excluded_paths;

  bool operator==(const Registry&) const = default;
};
const core::json::RecordSpec& describe(const Registry*);

inline constexpr std::string_view kSharedFolderRegistryKey = "shared-folders";

// Creates, when missing, the device-local key-value table `sync_local` (`key` TEXT PRIMARY KEY, `value` TEXT
// NOT NULL) that holds the registry and other local sync values, one text per key. The setup step runs it on
// every database layout right after the database opens, before anything reads the table.
core::Result<void> create_sync_local_table(core::Connection& c);

// The stored registry, or the default registry (no folders) when none is stored; an older default folder is
// folded into that folder's sync_local flag. Fails with the database's error or the JSON reader's error.
core::Result<Registry> load_shared_folder_registry(core::Connection& c);

}  // namespace quillet::documents
