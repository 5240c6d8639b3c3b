#include "agent_task/interp/resource_events.h"

#include <cstddef>
#include <utility>

#include "application_api_types/preconditions/preconditions.h"
#include "core/json/codec.h"
#include "core/text.h"

namespace quillet::agent_task::interp {

std::vector<AcknowledgedResourceEvent> acknowledge_deleted_resources(
    std::vector<application_api_types::ResourceVersion> resources) {
  std::vector<AcknowledgedResourceEvent> events;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    auto& entry = resources[i];
    if (entry.revision != "deleted" || entry.resource_id.empty()) continue;
    if (!core::json::from_name<application_api_types::ResourceKind>(entry.kind).has_value()) continue;
    events.push_back({std::move(entry.kind), std::move(entry.resource_id),
                      core::concat({"/resources/", std::to_string(i), "/resource_id"}), std::nullopt, "deleted"});
  }
  return events;
}

std::vector<AcknowledgedResourceEvent> acknowledge_resolved_conflicts(std::vector<std::string> conflict_ids) {
  std::vector<AcknowledgedResourceEvent> events;
  for (std::size_t i = 0; i < conflict_ids.size(); ++i) {
    if (conflict_ids[i].empty()) continue;
    events.push_back({"conflict", std::move(conflict_ids[i]),
                      core::concat({"/resolved_conflict_ids/", std::to_string(i)}), std::nullopt, "resolved"});
  }
  return events;
}

}  // namespace quillet::agent_task::interp
