// The writers of routing state besides the registry: a document path's explicit Shared-folder assignment and its
// origin. Each writer marks what it changed in `document_routing_dirty`, so that the next publication carries
// the change in its device commit. Everything runs on the caller's connection inside the caller's transaction.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Creates the connection's temporary routing objects when missing: the marks `document_routing_dirty` (path;
// "" stands for the whole registry), the reports whose memo was deleted `document_orphan_reports` (report id ->
// owner memo id), the rebuild flag `document_rebuild_guard`, and the trigger that records, before a memo is
// deleted outside a rebuild, each of its agent reports as an orphan (a report already recorded keeps its first
// owner). The `memos` and `agent_reports` tables must exist.
core::Result<void> create_shared_folder_routing_tables(core::Connection& c);

// Replaces the explicit assignment of `path` with `folder_ids` (an empty set removes it). The path must pass the
// Shared-folder document path rule and every id must name a folder of the stored registry ("Unknown Shared folder
// assignment"). The path is marked on every call, also when its assignment stays the same; rows are rewritten only
// when they differ.
core::Result<void> assign_document_shared_folders(core::Connection& c, std::string_view path,
                                                  const std::set<std::string>& folder_ids);

// The origin recorded for `path`, or none.
core::Result<std::optional<std::string>> lookup_document_origin(core::Connection& c, std::string_view path);

// Records where `path` first entered the library: "local" or a Shared-folder id in any accepted UUID form ("Invalid
// document origin", the parser's reason as its cause); the path must pass the Shared-folder document path rule.
// A path that already has an origin keeps it and is not marked; a new origin marks the path.
core::Result<void> record_document_origin(core::Connection& c, std::string_view path, std::string_view origin);

}  // namespace quillet::documents
