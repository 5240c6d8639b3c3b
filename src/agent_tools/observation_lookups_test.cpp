#include "agent_tools/observation_lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"

namespace quillet::agent_tools {
namespace {

ResourceObservation observed(ResourceKind kind, std::string identity, std::optional<std::string> owner,
                             std::optional<std::string> current, std::uint32_t index = 0, bool historical = false) {
  ResourceObservation observation;
  observation.kind = kind;
  observation.identity = std::move(identity);
  observation.owner = std::move(owner);
  observation.revision(RevisionRole::Current) = std::move(current);
  observation.observation_index = index;
  observation.historical = historical;
  return observation;
}

TEST(ObservationLookups, ObservedRevisionValuesFilterByKindIdentityOwnerAndLength) {
  const std::vector<ResourceObservation> observations = {
      observed(ResourceKind::Plan, "p1", "m1", "r1"),
      observed(ResourceKind::Plan, "p1", "m2", "r2"),
      observed(ResourceKind::Plan, "p1", "m1", std::string(129, 'x')),
      observed(ResourceKind::Plan, "p1", "m1", std::string(128, 'y')),
      observed(ResourceKind::Plan, "p1", "m1", "old", 0, /*historical=*/true),
      observed(ResourceKind::Plan, "p1", std::nullopt, "r3"),
      observed(ResourceKind::Memo, "p1", "m1", "memo-revision"),
      observed(ResourceKind::Plan, "p2", "m1", "other"),
  };
  struct Case {
    std::string name;
    std::optional<std::string_view> identity;
    std::optional<std::string_view> owner;
    bool historical;
    std::vector<std::string_view> expected;
  };
  const std::string long_value(128, 'y');
  const std::vector<Case> cases = {
      {"every owner", "p1", std::nullopt, false, {"r1", "r2", long_value, "r3"}},
      {"one owner; an observation without owner does not match", "p1", "m1", false, {"r1", long_value}},
      {"historical ones when asked", "p1", "m1", true, {"r1", long_value, "old"}},
      {"no identity yields nothing", std::nullopt, std::nullopt, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(observed_revision_values(observations, ResourceKind::Plan, c.historical, c.identity, c.owner,
                                       RevisionRole::Current),
              c.expected);
  }
}

application_api_types::RecoveryContinueRequest continue_request(const char* recovery_id, const char* memo_id,
                                                                 const char* revision) {
  return application_api_types::RecoveryContinueRequest{
      .target = application_api_types::EditorMutationTarget{.memo_id = memo_id,
                                                            .text_layer = application_api_types::TextLayer::Source,
                                                            .editor_session_id = "e1",
                                                            .expected_draft_revision = "d",
                                                            .expected_revision = "r"},
      .recovery_id = recovery_id,
      .expected_recovery_revision = revision,
      .idempotency_key = "k"};
}

TEST(ObservationLookups, EditorSessionsAndRecoveriesMatchOnOwnerAndRevision) {
  const std::vector<ResourceObservation> observations = {
      observed(ResourceKind::EditorSession, "e1", "m1", std::nullopt),
      observed(ResourceKind::Recovery, "c1", std::nullopt, "cr"),  // no owner
      observed(ResourceKind::Recovery, "c2", "m1", std::nullopt),  // no current revision
      observed(ResourceKind::Recovery, "c3", "m1", "cr3"),
  };
  EXPECT_TRUE(has_editor_session_for_memo(observations, "m1"));
  EXPECT_FALSE(has_editor_session_for_memo(observations, "m2"));

  struct Case {
    const char* recovery_id;
    const char* memo_id;
    const char* revision;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"c3", "m1", "cr3", true},  {"c3", "m2", "cr3", false}, {"c3", "m1", "cr", false},
      {"c1", "m1", "cr", false},  {"c2", "m1", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(core::concat({c.recovery_id, " ", c.memo_id, " ", c.revision}));
    const application_api_types::RecoveryContinueRequest request =
        continue_request(c.recovery_id, c.memo_id, c.revision);
    EXPECT_EQ(has_matching_recovery_observation(observations, request), c.matches);
  }
}

TEST(ObservationLookups, NavigationScopesAndTheIdentitiesOfTheNewestIndex) {
  auto scope = [](std::string identity, nlohmann::json payload, std::uint32_t index) {
    ResourceObservation observation = observed(ResourceKind::ViewScope, std::move(identity), std::nullopt,
                                               std::nullopt, index);
    observation.payload = std::move(payload);
    return observation;
  };
  const std::vector<ResourceObservation> observations = {
      scope("s1", {{"screen", "navigation"}}, 1),
      scope("s2", {{"screen", "editor"}}, 2),
      scope(std::string(257, 's'), {{"screen", "navigation"}}, 3),  // identity too long
      scope(std::string(256, 't'), {{"screen", "navigation"}}, 3),
      scope("s0", {{"screen", "navigation"}}, 3),
      scope("s0", {{"screen", "navigation"}}, 3),
      scope("s4", nlohmann::json::array({"navigation"}), 3),  // payload not an object
      observed(ResourceKind::Memo, "m1", std::nullopt, std::nullopt, 3),
  };
  const std::vector<const ResourceObservation*> scopes = navigation_view_scopes(observations);
  ASSERT_EQ(scopes.size(), 4U);
  EXPECT_EQ(scopes[0], &observations[0]);
  EXPECT_EQ(scopes[1], &observations[3]);
  EXPECT_EQ(identities_at_index(scopes, 3), (std::set<std::string>{"s0", std::string(256, 't')}));
  EXPECT_EQ(identities_at_index(scopes, 1), (std::set<std::string>{"s1"}));
  EXPECT_TRUE(identities_at_index(scopes, 2).empty());
}

}  // namespace
}  // namespace quillet::agent_tools
