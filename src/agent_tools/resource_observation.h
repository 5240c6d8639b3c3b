// The resources an agent task has seen in the JSON results of the application operations it called: one
// observation per resource and result, kept in a list that the task owns for as long as it runs. The tool
// bridge compares proposed calls' identities and revisions with the list and prints its entries in advice.
//
// Every identity, owner, revision value and link key held here is non-empty; a label may be empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/preconditions/preconditions.h"

namespace quillet::agent_tools {

// What a resource is: the application API's resource kinds, written by their JSON names.
using application_api_types::ResourceKind;

// Which version of a resource a revision value is (its own, its plan options', a label's set of memos', a
// deletion impact's, an editor draft's, or the revision the draft is based on): the application API's roles.
using application_api_types::RevisionRole;
inline constexpr std::size_t kRevisionRoleCount = 6;
static_assert(static_cast<std::size_t>(RevisionRole::Base) + 1 == kRevisionRoleCount,
              "one revision slot per role, indexed by the role");

enum class MemoLifecycle : std::uint8_t { Draft, Saved };

struct ResourceObservation {
  ResourceKind kind = ResourceKind::Memo;
  std::string identity;
  // The resource that owns this one: the memo of a plan, selection, comment message or editor session.
  std::optional<std::string> owner;
  std::array<std::optional<std::string>, kRevisionRoleCount> revisions;
  std::optional<std::string> label;
  // The canonical key of a link's two endpoints.
  std::optional<std::string> link_endpoints;
  // Facts particular to the kind: a JSON object.
  std::optional<nlohmann::json> payload;
  std::optional<MemoLifecycle> lifecycle;
  // The index of the executed call whose result showed the resource; 0 until the collector sets it.
  std::uint32_t observation_index = 0;
  // Taken from the cancellation reference of a processing run that has ended.
  bool historical = false;

  std::optional<std::string>& revision(RevisionRole role) { return revisions[static_cast<std::size_t>(role)]; }
  const std::optional<std::string>& revision(RevisionRole role) const {
    return revisions[static_cast<std::size_t>(role)];
  }
  bool operator==(const ResourceObservation&) const = default;
};

using ResourceObservations = std::vector<ResourceObservation>;

}  // namespace quillet::agent_tools
