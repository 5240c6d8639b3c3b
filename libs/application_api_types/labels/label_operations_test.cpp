#include "application_api_types/labels/label_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

TEST(LabelOperations, SixteenDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_label_operations();
  test_support::expect_descriptor_cases(
      ops, {
               {"tags.list", "label", Effect::Read, ResultKind::LabelPage, ResourceKind::Tag, MemoCitationEffect::None,
                false, false, 0, "PageRequest", "LabelPage"},
               {"tags.get", "label", Effect::Read, ResultKind::Label, ResourceKind::Tag, MemoCitationEffect::None,
                false, false, 0, "LabelRequest", "LabelSnapshot"},
               {"tags.create", "label", Effect::Write, ResultKind::Mutation, std::nullopt, MemoCitationEffect::Edited,
                false, true, 0, "LabelCreateRequest", "LabelMutationResult"},
               {"tags.update", "label", Effect::Write, ResultKind::Mutation, std::nullopt, MemoCitationEffect::Edited,
                true, true, 1, "LabelUpdateRequest", "LabelMutationResult"},
               {"tags.delete", "label", Effect::Write, ResultKind::Mutation, std::nullopt, MemoCitationEffect::Edited,
                true, true, 2, "LabelDeleteRequest", "MutationResult"},
               {"memos.tags.add", "live_memo", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "AssignmentRequest", "MutationResult"},
               {"memos.tags.remove", "live_memo", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "AssignmentRequest", "MutationResult"},
               {"memos.tags.replace", "live_memo", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "AssignmentRequest", "MutationResult"},
               {"categories.list", "label", Effect::Read, ResultKind::LabelPage, ResourceKind::Category,
                MemoCitationEffect::None, false, false, 0, "PageRequest", "LabelPage"},
               {"categories.get", "label", Effect::Read, ResultKind::Label, ResourceKind::Category,
                MemoCitationEffect::None, false, false, 0, "LabelRequest", "LabelSnapshot"},
               {"categories.create", "label", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, false, true, 0, "LabelCreateRequest", "LabelMutationResult"},
               {"categories.update", "label", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 1, "LabelUpdateRequest", "LabelMutationResult"},
               {"categories.delete", "label", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "LabelDeleteRequest", "MutationResult"},
               {"memos.categories.add", "live_memo", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "AssignmentRequest", "MutationResult"},
               {"memos.categories.remove", "live_memo", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "AssignmentRequest", "MutationResult"},
               {"memos.categories.replace", "live_memo", Effect::Write, ResultKind::Mutation, std::nullopt,
                MemoCitationEffect::Edited, true, true, 2, "AssignmentRequest", "MutationResult"},
           });
  EXPECT_EQ(ops[4].preconditions[1].revision_path, "/expected_assignments_revision");
  EXPECT_TRUE(ops[0].output_schema["$defs"].contains("LabelSnapshot"));
  EXPECT_FALSE(ops[1].input_schema.contains("$defs"));
  EXPECT_TRUE(core::json::to_value(ops[2])["result_resource_kind"].is_null());
  // The two kinds' lists differ only in what follows from the id and in the resource kind.
  EXPECT_EQ(ops[0].input_schema, ops[8].input_schema);
  EXPECT_EQ(ops[0].output_schema, ops[8].output_schema);
  EXPECT_EQ(ops[14].tool_name, "memos_categories_remove");
}

}  // namespace
}  // namespace quillet::application_api_types
