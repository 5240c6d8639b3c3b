// What the agent's acknowledged history learns from a conflict resolution result: the resources it deleted and
// the conflicts it resolved, each event naming by a JSON pointer the place in the result that names the resource.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/write_results.h"

namespace quillet::agent_task::interp {

// One acknowledged event of a resource.
struct AcknowledgedResourceEvent {
  std::string kind;  // a ResourceKind spelling
  std::string resource_id;
  std::string identity_source;        // JSON pointer into the operation result
  std::optional<std::string> detail;  // left empty by the derivations below
  std::string event;                  // "deleted", "resolved", ...
  bool operator==(const AcknowledgedResourceEvent&) const = default;
};

// For each entry of `resources` (a result's "resources", in result order) whose revision is exactly "deleted",
// whose resource id is not empty and whose kind is a ResourceKind spelling: a "deleted" event with the identity
// source "/resources/<i>/resource_id", i being the entry's position among all entries. Other entries are passed
// over silently.
std::vector<AcknowledgedResourceEvent> acknowledge_deleted_resources(
    std::vector<application_api_types::ResourceVersion> resources);

// For each nonempty id of `conflict_ids` (a result's "resolved_conflict_ids"): a "resolved" event of kind
// "conflict" with the identity source "/resolved_conflict_ids/<i>", i being the id's position among all ids.
std::vector<AcknowledgedResourceEvent> acknowledge_resolved_conflicts(std::vector<std::string> conflict_ids);

}  // namespace quillet::agent_task::interp
