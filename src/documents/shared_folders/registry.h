// The Shared-folder registry: this device's configuration of Shared folders (the folders, the links that join
// them, the documents withdrawn from particular folders, the automatic-sync settings), stored as one JSON text
// in the table `sync_local` under the key "shared-folders".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

// A link between two folders, by id; it joins them in both directions. Stored as an array of exactly two strings,
// the first id then the second; no other form is read.
struct SharedFolderLink {
  std::string first;
  std::string second;

  bool operator==(const SharedFolderLink&) const = default;
};

struct Registry {
  std::uint32_t schema_version = 1;
  std::uint64_t routing_revision = 0;
  std::uint8_t interval_minutes = 5;
  bool auto_merge_simple = false;
  // The older form of a folder's sync_local flag; a loaded registry never holds it.
  std::optional<std::string> default_folder_id;
  std::vector<SharedFolder> folders;
  std::vector<SharedFolderLink> links;
  // Document path -> ids of the folders that document has been withdrawn from, each list ascending without
  // repeats (a loaded or saved registry holds them so).
  std::map<std::string, std::vector<std::string>> excluded_paths;

  bool operator==(const Registry&) const = default;
};
const core::json::RecordSpec& describe(const Registry*);

inline constexpr std::string_view kSharedFolderRegistryKey = "shared-folders";

// Creates, when missing, the device-local key-value table `sync_local` (`key` TEXT PRIMARY KEY, `value` TEXT
// NOT NULL) that holds the registry and other local sync values, one text per key. The setup step runs it on
// every database layout right after the database opens, before anything reads the table.
core::Result<void> create_sync_local_table(core::Connection& c);

// The stored registry, or the default registry (no folders) when none is stored, validated with
// validate_shared_folder_registry; an older default folder is folded into that folder's sync_local flag. Fails
// with the database's error, the JSON reader's error or the first broken rule; it never repairs the stored row.
// The JSON form refuses unknown and repeated members of a record, accepts a record as the array of its values in
// field order, and reads each list of withdrawn folders as a set.
core::Result<Registry> load_shared_folder_registry(core::Connection& c);

// True when `sync_local` holds a row under "shared-folders", whatever it contains.
core::Result<bool> shared_folder_registry_exists(core::Connection& c);

// Checks, in this order, stopping at the first broken rule (the error's message):
//  1. schema_version 1 ("Unsupported Shared folders settings version");
//  2. interval_minutes 1 to 10 ("Sync interval must be between 1 and 10 minutes");
//  3. per folder in list order: an id that parses as a UUID in any accepted textual form ("Invalid Shared folder
//     ID", the parser's reason as its cause), unique as exact text ("Duplicate Shared folder ID"); a name that is
//     not blank and holds no control character ("Invalid Shared folder name"); a location when connected
//     ("Connected folder requires a location"); a namespace of ASCII letters, digits and "-", unique ("Invalid or
//     duplicate checkpoint namespace");
//  4. a default folder id that names a folder ("Unknown default Shared folder");
//  5. per excluded path in ascending order: a valid document path, then folder ids only ("Unknown cleanup
//     destination");
//  6. per link in list order: first id sorting strictly before the second, both naming folders, not repeated
//     ("Invalid or duplicate Shared folder link").
// Reads and writes nothing.
core::Result<void> validate_shared_folder_registry(const Registry& registry);

// A document path that Shared-folder records may hold: "notes/" or "runs/" and a file name ending ".md", or
// "folders/" or "labels/" and one ending ".json", the file name holding no "/", "\" or ":". Otherwise "Invalid
// Shared folder document path".
core::Result<void> validate_shared_folder_document_path(std::string_view path);

// Validates the registry, folds an older default folder into sync_local (as loading does) and stores the compact
// JSON form under "shared-folders", replacing any earlier row; then marks the whole registry as changed (the
// empty path in `document_routing_dirty`). The routing revision stays as the caller set it. Runs inside the
// caller's transaction.
core::Result<void> save_shared_folder_registry(core::Connection& c, const Registry& registry);

}  // namespace quillet::documents

namespace quillet::core::json {

template <>
struct Codec<documents::SharedFolderLink> {
  static bool decode(Decoder& d, documents::SharedFolderLink& out);
  static void to_value(const documents::SharedFolderLink& v, Json& out);
  static void write(const documents::SharedFolderLink& v, TextWriter& w);
  static void schema(SchemaContext& ctx, Json& out);
};

}  // namespace quillet::core::json
