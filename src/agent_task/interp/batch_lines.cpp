#include "agent_task/interp/batch_lines.h"

#include <fmt/format.h>

namespace quillet::agent_task::interp {

namespace {

std::string action_line(const BatchAction& action, std::size_t position, std::size_t total) {
  if (const auto* agent = std::get_if<AgentAction>(&action))
    return fmt::format("{}/{} agent «{}»", position + 1, total, agent->agent);
  return fmt::format("{}/{} {}", position + 1, total, std::get<ToolAction>(action).tool);
}

}  // namespace

std::vector<std::string> pending_action_lines(std::span<const BatchAction> actions, const std::set<std::size_t>& taken,
                                              std::size_t total) {
  return pending_action_lines_excluding(actions, taken, {}, total);
}

std::vector<std::string> pending_action_lines_excluding(std::span<const BatchAction> actions,
                                                        const std::set<std::size_t>& taken,
                                                        const std::set<std::size_t>& excluded, std::size_t total) {
  std::vector<std::string> lines;
  for (std::size_t position = 0; position < actions.size(); ++position) {
    if (taken.contains(position) || excluded.contains(position)) continue;
    lines.push_back(action_line(actions[position], position, total));
  }
  return lines;
}

std::optional<StoredEntry> same_stored_entry(const std::optional<StoredEntry>& entry, std::string_view first,
                                             std::string_view second) {
  if (entry && entry->first == first && entry->second == second) return entry;
  return std::nullopt;
}

}  // namespace quillet::agent_task::interp
