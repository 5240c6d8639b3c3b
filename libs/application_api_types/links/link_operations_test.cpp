#include "application_api_types/links/link_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"

namespace quillet::application_api_types {
namespace {

TEST(LinkOperations, SevenDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_link_operations();
  const auto link = ResourceKind::Link;
  const auto mutation = ResultKind::Mutation;
  const auto edited = MemoCitationEffect::Edited;
  test_support::expect_descriptor_cases(
      ops, {
               {"links.list", "live_memo", Effect::Read, ResultKind::Links, link, MemoCitationEffect::None, false,
                false, 0, "LinkPageRequest", "LinkPage"},
               {"links.backlinks", "live_memo", Effect::Read, ResultKind::Links, link, MemoCitationEffect::None,
                false, false, 0, "LinkPageRequest", "LinkPage"},
               {"links.create", "live_memos", Effect::Write, mutation, std::nullopt, edited, true, true, 4,
                "LinkCreateRequest", "MutationResult"},
               {"links.create_many", "saved_memos", Effect::Write, mutation, std::nullopt, edited, true, true, 2,
                "LinkCreateManyRequest", "MutationResult"},
               {"links.create_fragments", "live_memos", Effect::Write, ResultKind::FragmentLink, link, edited, true,
                true, 6, "FragmentLinkCreateRequest", "FragmentLinkResult"},
               {"links.remove", "live_memos", Effect::Write, mutation, std::nullopt, edited, true, true, 5,
                "LinkRemoveRequest", "MutationResult"},
               {"links.remove_many", "live_memos", Effect::Write, mutation, std::nullopt, edited, true, true, 5,
                "LinkRemoveManyRequest", "MutationResult"},
           });

  // The two reads differ only in what follows from the id and description.
  EXPECT_EQ(ops[0].input_schema, ops[1].input_schema);
  EXPECT_EQ(ops[0].output_schema, ops[1].output_schema);
  EXPECT_EQ(ops[0].normalise, ops[1].normalise);
  EXPECT_NE(ops[0].guidance.use_when, ops[1].guidance.use_when);

  EXPECT_EQ(ops[6].tool_name, "links_remove_many");
  EXPECT_EQ(ops[6].cli_command, "qlt links remove-many");
  EXPECT_EQ(ops[4].cli_command, "qlt links create-fragments");

  // links.remove names the link by its ends: its own guard has the empty id path.
  const ResourcePrecondition& removed_link = ops[5].preconditions[4];
  EXPECT_EQ(removed_link.kind, ResourceKind::Link);
  EXPECT_EQ(removed_link.id_path, "");
  EXPECT_EQ(removed_link.revision_path, "/expected_revision");
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(ops[5].preconditions[k], ops[2].preconditions[k]);
  // In the fragment list the four selections come before the two memos.
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(ops[4].preconditions[k].kind, k < 4 ? ResourceKind::Selection : ResourceKind::Memo);
  }

  // Each schema of a descriptor holds its own definitions.
  EXPECT_TRUE(ops[2].input_schema["$defs"].contains("LinkEndpointPrecondition"));
  EXPECT_TRUE(ops[5].input_schema["$defs"].contains("LinkEndpointPrecondition"));
  EXPECT_TRUE(ops[4].input_schema["$defs"].contains("TextLayer"));
  EXPECT_TRUE(ops[4].output_schema["$defs"].contains("TextLayer"));
  EXPECT_FALSE(ops[4].output_schema.contains("additionalProperties"));
}

TEST(LinkOperations, DescriptionsWhole) {
  const std::vector<OperationDescriptor> ops = build_link_operations();
  const std::size_t lengths[] = {145, 121, 171, 290, 555, 202, 511};
  for (std::size_t k = 0; k < ops.size(); ++k) EXPECT_EQ(ops[k].description.size(), lengths[k]) << ops[k].id;
  EXPECT_EQ(ops[1].description,
            "Read the reverse side of the same undirected relationships. Includes both directions; does not infer "
            "Markdown hyperlinks.");
}

}  // namespace
}  // namespace quillet::application_api_types
