#include "agent_task/strategy.h"

#include <algorithm>
#include <array>

#include "core/crypto.h"

namespace quillet::agent_task {

namespace {
// The SHA-256 digests (lower-case hex) of the agent cores this program accepts.
constexpr std::array<std::string_view, 0> kAcceptedCoreDigests{};
}  // namespace

core::Result<std::optional<AgentStrategy>> get_agent_strategy() { return std::optional<AgentStrategy>(); }

bool check_agent_core_identity(std::string_view core_identity) {
  const auto digest = core::sha256_hex(core_identity);
  return std::find(kAcceptedCoreDigests.begin(), kAcceptedCoreDigests.end(), digest) != kAcceptedCoreDigests.end();
}

std::optional<std::string> planner_static_prefix() { return std::nullopt; }

}  // namespace quillet::agent_task
