// The routing changes of one publication, as its device commit carries them: the Shared-folder registry when it
// changed, the assignments of every path marked in `document_routing_dirty`, and their origins.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/shared_folders/registry.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The Shared-folder ids assigned to one document path, in ascending byte order.
struct RoutingAssignment {
  std::string document_path;
  std::vector<std::string> folder_ids;
  friend bool operator==(const RoutingAssignment&, const RoutingAssignment&) = default;
};
const core::json::RecordSpec& describe(const RoutingAssignment*);

// Stored as {"registry": the registry or null, "assignments": [...], "origins": {path: origin}}.
struct RoutingDelta {
  std::optional<Registry> registry;
  std::vector<RoutingAssignment> assignments;
  std::map<std::string, std::string> origins;
  bool empty() const { return !registry && assignments.empty() && origins.empty(); }
};
const core::json::RecordSpec& describe(const RoutingDelta*);

// The delta of the marks in `document_routing_dirty`: the empty path stands for the whole registry (read from
// `sync_local`); every other path gets its current assignments and, when it has one, its origin.
core::Result<RoutingDelta> collect_routing_delta(core::Connection& c);

// Writes a delta into the database: the registry row when present, the assignments of each path (replacing the
// path's earlier ones) and the origins of paths that have none yet.
core::Result<void> apply_routing_delta(core::Connection& c, const RoutingDelta& delta);

}  // namespace quillet::documents
