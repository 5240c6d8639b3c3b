#include "agent_tools/observation_lookups.h"

namespace quillet::agent_tools {

namespace {

constexpr std::size_t kMaxObservedRevisionBytes = 128;
constexpr std::size_t kMaxViewScopeIdentityBytes = 256;

bool owned_by(const ResourceObservation& observation, std::string_view owner) {
  return observation.owner.has_value() && *observation.owner == owner;
}

}  // namespace

std::vector<std::string_view> observed_revision_values(std::span<const ResourceObservation> observations,
                                                       ResourceKind kind, bool include_historical,
                                                       std::optional<std::string_view> identity,
                                                       std::optional<std::string_view> owner, RevisionRole role) {
  std::vector<std::string_view> values;
  if (!identity) return values;
  for (const ResourceObservation& observation : observations) {
    if (observation.kind != kind || (observation.historical && !include_historical)) continue;
    if (observation.identity != *identity) continue;
    if (owner && !owned_by(observation, *owner)) continue;
    const auto& value = observation.revision(role);
    if (!value || value->size() > kMaxObservedRevisionBytes) continue;
    values.push_back(*value);
  }
  return values;
}

bool has_editor_session_for_memo(std::span<const ResourceObservation> observations, std::string_view memo_id) {
  for (const ResourceObservation& observation : observations) {
    if (observation.kind == ResourceKind::EditorSession && owned_by(observation, memo_id)) return true;
  }
  return false;
}

bool has_matching_recovery_observation(std::span<const ResourceObservation> observations,
                                       const application_api_types::RecoveryContinueRequest& request) {
  for (const ResourceObservation& observation : observations) {
    if (observation.kind != ResourceKind::Recovery || observation.identity != request.recovery_id) continue;
    if (!owned_by(observation, request.target.memo_id)) continue;
    const auto& current = observation.revision(RevisionRole::Current);
    if (current && *current == request.expected_recovery_revision) return true;
  }
  return false;
}

std::vector<const ResourceObservation*> navigation_view_scopes(std::span<const ResourceObservation> observations) {
  std::vector<const ResourceObservation*> scopes;
  for (const ResourceObservation& observation : observations) {
    if (observation.kind != ResourceKind::ViewScope) continue;
    if (observation.identity.empty() || observation.identity.size() > kMaxViewScopeIdentityBytes) continue;
    if (!observation.payload || !observation.payload->is_object()) continue;
    auto screen = observation.payload->find("screen");
    if (screen == observation.payload->end() || *screen != "navigation") continue;
    scopes.push_back(&observation);
  }
  return scopes;
}

std::set<std::string> identities_at_index(std::span<const ResourceObservation* const> observations,
                                          std::uint32_t observation_index) {
  std::set<std::string> identities;
  for (const ResourceObservation* observation : observations) {
    if (observation->observation_index == observation_index) identities.insert(observation->identity);
  }
  return identities;
}

}  // namespace quillet::agent_tools
