// Small pieces of the executor of planner decisions and of the planner: the numbered lines that name the actions
// of a batch still open, the catalogue entries a tool name the planner does not know may have meant, and the
// test that a stored pair of names is the one wanted.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::agent_task::interp {

// An action of a batch, as the lines name it: one that runs an agent, or one that calls a tool.
struct AgentAction {
  std::string agent;
};
struct ToolAction {
  std::string tool;
};
using BatchAction = std::variant<AgentAction, ToolAction>;

// One line per action whose position (from 0) is not in `taken`: "<position + 1>/<total> <label>", the label
// being "agent «<name>»" or the tool name; in action order.
std::vector<std::string> pending_action_lines(std::span<const BatchAction> actions, const std::set<std::size_t>& taken,
                                              std::size_t total);
// The same for the actions in neither `taken` nor `excluded`.
std::vector<std::string> pending_action_lines_excluding(std::span<const BatchAction> actions,
                                                        const std::set<std::size_t>& taken,
                                                        const std::set<std::size_t>& excluded, std::size_t total);

// The entries, in list order, whose tool name is a key of `visible` and whose id is `name` or whose tool name is
// `tool_name` (bytes compared).
template <class VisibleMap>
std::vector<const application_api_types::OperationDescriptor*> find_visible_operations(
    std::span<const application_api_types::OperationDescriptor> entries, const VisibleMap& visible,
    std::string_view name, std::string_view tool_name) {
  std::vector<const application_api_types::OperationDescriptor*> found;
  for (const auto& entry : entries) {
    if (visible.find(entry.tool_name) == visible.end()) continue;
    if (entry.id == name || entry.tool_name == tool_name) found.push_back(&entry);
  }
  return found;
}

// The entry when there is one and its two strings are `first` and `second` (bytes compared); otherwise none.
using StoredEntry = std::pair<std::string, std::string>;
std::optional<StoredEntry> same_stored_entry(const std::optional<StoredEntry>& entry, std::string_view first,
                                             std::string_view second);

}  // namespace quillet::agent_task::interp
