#include "application_api_types/selections/selection_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(SelectionOperations, ElevenDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_selection_operations();
  const auto selection = ResourceKind::Selection;
  const auto mutation = ResultKind::Mutation;
  const auto edited = MemoCitationEffect::Edited;
  const auto read = Effect::Read;
  const auto uncited = MemoCitationEffect::None;
  ASSERT_EQ(ops.size(), 11u);
  // The typed action's root is a union, not a closed object: checked on its own below.
  std::vector<OperationDescriptor> closed_inputs = ops;
  closed_inputs.erase(closed_inputs.begin() + 2);
  test_support::expect_descriptor_cases(
      closed_inputs, {
                         {"selections.list", "live_memo", read, ResultKind::SelectionPage, selection, uncited, false,
                          false, 0, "SelectionPageRequest", "SelectionPage"},
                         {"selections.get", "live_memo", read, ResultKind::Selection, selection, uncited, false, false,
                          0, "SelectionRequest", "SelectionSnapshot"},
                         {"selections.update", "live_memo", Effect::Write, mutation, std::nullopt, edited, true, true,
                          3, "SelectionUpdateRequest", "SelectionMutationResult"},
                         {"selections.remove", "live_memo", Effect::Write, mutation, std::nullopt, edited, true, true,
                          3, "SelectionRemoveRequest", "MutationResult"},
                         {"selections.remove_many", "live_memo", Effect::Write, mutation, std::nullopt, edited, true,
                          true, 4, "SelectionRemoveManyRequest", "MutationResult"},
                         {"comments.list", "live_memo", read, ResultKind::SelectionPage, selection, uncited, false,
                          false, 0, "SelectionPageRequest", "SelectionPage"},
                         {"comments.get", "live_memo", read, ResultKind::Selection, selection, uncited, false, false, 0,
                          "SelectionRequest", "SelectionSnapshot"},
                         {"comments.add", "live_memo", Effect::Write, mutation, std::nullopt, edited, true, true, 2,
                          "CommentAddRequest", "SelectionMutationResult"},
                         {"comments.set", "live_memo", Effect::Write, mutation, std::nullopt, edited, true, true, 3,
                          "CommentSetRequest", "SelectionMutationResult"},
                         {"comments.remove", "live_memo", Effect::Write, mutation, std::nullopt, edited, true, true, 3,
                          "CommentRemoveRequest", "SelectionMutationResult"},
                     });

  test_support::expect_descriptor(
      ops[2],
      {"selections.create_action", "selections_create_action", "qlt selections create-action", "live_memo",
       Effect::Write, mutation, std::nullopt, edited, true, true, "SelectionActionRequest", "SelectionMutationResult"});
  EXPECT_EQ(ops[2].preconditions.size(), 4u);
  EXPECT_NE(search_operation_table("selections.create_action"), nullptr);

  // Names with an underscore: kept in the tool name and case id, a hyphen on the command line.
  EXPECT_EQ(ops[5].cli_command, "qlt selections remove-many");
  EXPECT_EQ(ops[5].e2e_case_ids, std::vector<std::string>{"mcp.selections.remove_many"});

  // The typed action's root: the union of the three variants, closed each, made an object at the root.
  const json::Json& action = ops[2].input_schema;
  EXPECT_EQ(action["type"], "object");
  EXPECT_EQ(action["$schema"], "https://json-schema.org/draft/2020-12/schema");
  ASSERT_EQ(action["oneOf"].size(), 3u);
  EXPECT_EQ(action["oneOf"][0]["properties"]["action"]["const"], "create_plan");
  EXPECT_TRUE(action["$defs"].contains("PlanCreateFields"));
  EXPECT_TRUE(action["$defs"].contains("MemoDocumentUpdate"));

  EXPECT_EQ(ops[3].input_schema["required"],
            json::Json::array({"memo_id", "selection_id", "expected_revision", "idempotency_key", "target"}));
  EXPECT_EQ(ops[3].input_schema["properties"]["text_layer"]["default"], "source");
  const json::Json& remove = ops[4].input_schema;
  EXPECT_EQ(remove["required"],
            json::Json::array({"memo_id", "selection_id", "expected_revision", "idempotency_key", "related_policy"}));
  EXPECT_EQ(remove["properties"]["related_memos"]["default"], json::Json::array());
  EXPECT_FALSE(remove["properties"].contains("text_layer"));

  // The comment reads share everything with the selection reads but their names and guidance.
  for (std::size_t k : {0u, 1u}) {
    EXPECT_EQ(ops[k].input_schema, ops[k + 6].input_schema);
    EXPECT_EQ(ops[k].output_schema, ops[k + 6].output_schema);
    EXPECT_EQ(ops[k].normalise, ops[k + 6].normalise);
  }
  EXPECT_EQ(ops[6].description, "List selection discussions and their ordered messages for one live memo layer.");
  EXPECT_FALSE(ops[1].output_schema.contains("additionalProperties"));

  // The third precondition of the message writes names the message.
  for (std::size_t k : {9u, 10u}) {
    EXPECT_EQ(ops[k].preconditions[2].kind, ResourceKind::CommentMessage);
    EXPECT_EQ(ops[k].preconditions[2].id_path, "/message_id");
  }
  for (const OperationDescriptor& d : ops) {
    for (const ResourcePrecondition& p : d.preconditions) EXPECT_EQ(p.revision_role, RevisionRole::Current) << d.id;
  }
  // The update's list names related memos although its request has none.
  EXPECT_EQ(ops[3].preconditions[2].id_path, "/related_memos/*/memo_id");
}

TEST(SelectionOperations, ActionNormaliserWritesTheDecodedRequest) {
  const OperationDescriptor d = build_selection_operations()[2];
  const auto normalised = d.normalise(*json::parse(
      R"(["create_link","m","processed","r","k",{"kind":"exact","quote":"q"},null,["m2","s2","r2"],null])"));
  ASSERT_TRUE(normalised.has_value());
  EXPECT_EQ(*normalised, *json::parse(R"({"action":"create_link","comment":null,"expected_revision":"r",
      "idempotency_key":"k","link_to":{"expected_revision":"r2","memo_id":"m2","selection_id":"s2"},"memo_id":"m",
      "target":{"kind":"exact","quote":"q"},"text_layer":"processed"})"));
  const auto refused = d.normalise(*json::parse(R"({"action":"create_comment"})"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "Arguments do not match the operation schema");
  EXPECT_EQ(refused.error().details["argument_error"], "missing field `memo_id`");
  EXPECT_EQ(refused.error().details["argument_path"], ".");
}

}  // namespace
}  // namespace quillet::application_api_types
