// Queries over the resource observations of one agent task that the tool bridge's advice uses: the revision
// values previously observed for one identity, whether an editor session or a matching recovery was observed,
// the navigation view scopes, and the identities seen at one observation index. They read only what they are
// given and borrow from it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent_tools/resource_observation.h"
#include "application_api_types/recovery/recovery.h"

namespace quillet::agent_tools {

// The `role` revision values, in list order, of the observations of `kind` whose identity equals `identity` and
// (when given) whose owner equals `owner`; historical observations only when `include_historical`. Values
// longer than 128 bytes are skipped. Nothing at all when no identity is given.
std::vector<std::string_view> observed_revision_values(std::span<const ResourceObservation> observations,
                                                       ResourceKind kind, bool include_historical,
                                                       std::optional<std::string_view> identity,
                                                       std::optional<std::string_view> owner, RevisionRole role);

// Whether an editor session owned by `memo_id` was observed.
bool has_editor_session_for_memo(std::span<const ResourceObservation> observations, std::string_view memo_id);

// Whether a recovery was observed with the request's recovery id as identity, the memo of its target as owner
// and its expected recovery revision as current revision.
bool has_matching_recovery_observation(std::span<const ResourceObservation> observations,
                                       const application_api_types::RecoveryContinueRequest& request);

// The view scopes, in list order, whose identity is 1 to 256 bytes long and whose payload's `screen` is the
// string "navigation".
std::vector<const ResourceObservation*> navigation_view_scopes(std::span<const ResourceObservation> observations);

// The identities, in byte order without repeats, of the observations observed at `observation_index`.
std::set<std::string> identities_at_index(std::span<const ResourceObservation* const> observations,
                                          std::uint32_t observation_index);

}  // namespace quillet::agent_tools
