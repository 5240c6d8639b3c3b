#include "application_api_types/plans/plan_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

TEST(PlanOperations, EightDescriptorsInCatalogueOrder) {
  const std::vector<OperationDescriptor> ops = build_plan_operations();
  test_support::expect_descriptor_cases(
      ops, {
               {"plans.list", "plans", Effect::Read, ResultKind::PlanPage, ResourceKind::Plan, MemoCitationEffect::None,
                false, false, 0, "PlanPageRequest", "PlanPage"},
               {"plans.get", "plan", Effect::Read, ResultKind::Plan, ResourceKind::Plan, MemoCitationEffect::None,
                false, false, 0, "PlanRequest", "PlanSnapshot"},
               {"plans.create", "saved_memo", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "PlanCreateRequest", "PlanMutationResult"},
               {"plans.update", "plan", Effect::Write, ResultKind::Mutation, std::nullopt, MemoCitationEffect::Edited,
                true, true, 2, "PlanUpdateRequest", "PlanMutationResult"},
               {"plans.delete", "plan", Effect::Write, ResultKind::Mutation, std::nullopt, MemoCitationEffect::Edited,
                true, true, 2, "PlanMutationRequest", "PlanMutationResult"},
               {"plans.occurrences", "plan", Effect::Read, ResultKind::Occurrences, ResourceKind::Plan,
                MemoCitationEffect::None, false, false, 0, "PlanOccurrencesRequest", "PlanOccurrences"},
               {"plans.complete", "plan_occurrence", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "PlanCompletionRequest", "PlanMutationResult"},
               {"plans.uncomplete", "plan_occurrence", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "PlanCompletionRequest", "PlanMutationResult"},
           });
  // The list's filters all have defaults; its page is open.
  EXPECT_FALSE(ops[0].input_schema.contains("required"));
  EXPECT_FALSE(ops[0].output_schema.contains("additionalProperties"));
  EXPECT_TRUE(core::json::to_value(ops[2])["result_resource_kind"].is_null());
  // The completion and its reversal share everything but what follows from the id.
  EXPECT_EQ(ops[6].input_schema, ops[7].input_schema);
  EXPECT_EQ(ops[6].output_schema, ops[7].output_schema);
  EXPECT_EQ(ops[7].tool_name, "plans_uncomplete");
}

TEST(PlanOperations, BuiltTheSameEachTime) {
  const auto first = build_plan_operations();
  const auto second = build_plan_operations();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].input_schema, second[i].input_schema) << i;
}

}  // namespace
}  // namespace quillet::application_api_types
