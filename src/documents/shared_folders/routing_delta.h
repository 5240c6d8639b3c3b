// A portable set of routing changes: the registry when it changed, the whole current assignment of every changed
// document path, and the origins of those paths. Publication collects one from the marks the writers of routing
// state leave in `document_routing_dirty` and carries it in its device commit; replaying a device commit,
// importing documents and routing orphaned agent reports apply one. Both operations run on the caller's connection
// inside the caller's transaction.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/shared_folders/registry.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The complete assignment of one path; an empty list means the path is in no Shared folder.
struct Assignment {
  std::string document_path;
  std::set<std::string> folder_ids;  // read as a set: any order, repeats collapse

  bool operator==(const Assignment&) const = default;
};
const core::json::RecordSpec& describe(const Assignment*);

// Every member is written; an absent one reads as null, empty, empty. Unknown and repeated members are refused,
// and the delta and its assignments may also be arrays of their members in this order.
struct RoutingDelta {
  std::optional<Registry> registry;  // written as null when absent
  std::vector<Assignment> assignments;
  std::map<std::string, std::string> origins;  // document path -> origin id

  bool empty() const { return !registry && assignments.empty() && origins.empty(); }
  bool operator==(const RoutingDelta&) const = default;
};
const core::json::RecordSpec& describe(const RoutingDelta*);

// Reads the marks (the statement is finished first), then for each in path order: the empty path puts the stored
// registry into the delta; any other path adds its origin, when it has one, and its current assignment (also an
// empty one). No marks give the empty delta, without reading the registry. Changes nothing.
core::Result<RoutingDelta> collect_routing_delta(core::Connection& c);

// Saves the registry when the delta has one, writes each assignment in list order ("Duplicate routing assignment"
// when a path comes twice; the ids must name folders of the registry now stored), then records each origin (a
// path that has one keeps it). Stops at the first failure; what was written before it stays for the caller's
// transaction. Leaves marks like any other writer of routing state.
core::Result<void> apply_routing_delta(const RoutingDelta& delta, core::Connection& c);

}  // namespace quillet::documents
