#include "application_api_types/recovery/recovery_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

TEST(RecoveryOperations, FiveDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_recovery_operations();
  const auto none = MemoCitationEffect::None;
  const auto recovery = ResourceKind::Recovery;
  test_support::expect_descriptor_cases(
      ops,
      {
          {"recovery.list", "recovery", Effect::Read, ResultKind::RecoveryPage, recovery, none, false, false, 0,
           "RecoveryListRequest", "RecoveryPage"},
          {"recovery.get", "recovery", Effect::Read, ResultKind::Recovery, recovery, none, false, false, 0,
           "RecoveryGetRequest", "RetainedDraftSnapshot"},
          {"recovery.read", "recovery", Effect::Read, ResultKind::RecoveryText, recovery, none, false, false, 0,
           "RecoveryReadRequest", "RecoveryText"},
          {"recovery.discard", "recovery", Effect::Write, ResultKind::RecoveryDiscard, recovery, none, true, true, 1,
           "RecoveryDiscardRequest", "RecoveryDiscardResult"},
          {"recovery.continue", "editor_draft", Effect::Write, ResultKind::EditorOperation, ResourceKind::EditorSession,
           MemoCitationEffect::Edited, true, true, 3, "RecoveryContinueRequest", "EditorOperationResult"},
      });
  const std::size_t lengths[] = {228, 211, 233, 235, 600};
  for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ops[i].description.size(), lengths[i]) << ops[i].id;
  EXPECT_EQ(ops[3].preconditions[0].owner_path, "/memo_id");
  for (const ResourcePrecondition& p : ops[4].preconditions) EXPECT_EQ(p.owner_path, "/target/memo_id");
  EXPECT_EQ(ops[4].preconditions[2].id_path, "/recovery_id");
  EXPECT_EQ(ops[4].preconditions[0].revision_role, RevisionRole::Draft);
  EXPECT_EQ(ops[4].preconditions[1].revision_role, RevisionRole::Base);
  EXPECT_EQ(ops[4].guidance.use_when.size(), 597u);
  EXPECT_EQ(ops[4].guidance.related_operations,
            (std::vector<std::string>{"app.context", "editor.get_draft", "recovery.list", "conflicts.get",
                                      "conflicts.preview_resolution", "conflicts.resolve", "editor.save"}));
  ASSERT_EQ(ops[4].guidance.examples.size(), 1u);
  EXPECT_EQ(ops[4].guidance.examples[0],
            *core::json::parse(R"({"expected_recovery_revision":"observed-recovery-revision",)"
                               R"("idempotency_key":"runtime-owned-key","recovery_id":"observed-recovery-id",)"
                               R"("target":{"editor_session_id":"observed-editor-session-id",)"
                               R"("expected_draft_revision":"observed-draft-revision",)"
                               R"("expected_revision":"observed-memo-revision","memo_id":"observed-owner-id",)"
                               R"("text_layer":"source"}})"));
  // The worked example is a canonical request of the operation.
  EXPECT_EQ(ops[4].normalise(ops[4].guidance.examples[0]).value(), ops[4].guidance.examples[0]);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ops[i].guidance.domain, "recovery");
    EXPECT_EQ(ops[i].guidance.use_when, ops[i].description);
    EXPECT_TRUE(ops[i].guidance.related_operations.empty());
  }
  EXPECT_TRUE(ops[0].output_schema["$defs"].contains("RetainedDraftSnapshot"));
  EXPECT_EQ(ops[3].cli_command, "qlt recovery discard");
  // A written descriptor has the sixteen keys and nothing of its normaliser.
  EXPECT_EQ(core::json::to_value(ops[0]).size(), 16u);
  EXPECT_EQ(core::json::to_text(build_recovery_operations()), core::json::to_text(ops));
}

}  // namespace
}  // namespace quillet::application_api_types
