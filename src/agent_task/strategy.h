// The agent strategy and the fixed texts of the agent planner, as the background prefix preparation needs them.
//
// The program knows no agent strategy and accepts no core identity: get_agent_strategy() answers none and
// planner_static_prefix() none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::agent_task {

struct AgentStrategy {
  std::string core_identity;  // the identity text of the strategy's agent core
};

// The current agent strategy; none when there is none.
core::Result<std::optional<AgentStrategy>> get_agent_strategy();

// True when the SHA-256 digest of `core_identity` is one of the accepted digests.
bool check_agent_core_identity(std::string_view core_identity);

// The fixed leading text of the planner prompt, or none.
std::optional<std::string> planner_static_prefix();

}  // namespace quillet::agent_task
