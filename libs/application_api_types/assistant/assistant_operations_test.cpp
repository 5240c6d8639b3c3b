#include <gtest/gtest.h>

#include "application_api_types/assistant/assistant_operations.h"
#include "application_api_types/descriptor_cases.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(AssistantOperations, SixteenEntriesInOrder) {
  using E = Effect;
  using K = ResultKind;
  constexpr std::optional<ResourceKind> kChat = ResourceKind::AssistantChat;
  constexpr auto kNone = MemoCitationEffect::None;
  const auto ops = build_assistant_operations();
  test_support::expect_descriptor_cases(
      ops,
      {
          {"assistant.exports", "assistant", E::Read, K::ExportJobPage, std::nullopt, kNone, false, false, 0,
           "AssistantExportsRequest", "ExportJobPage"},
          {"assistant.export_get", "assistant", E::Read, K::ExportRead, std::nullopt, kNone, true, false, 0,
           "AssistantExportReadRequest", "ExportReadResult"},
          {"assistant.export_release", "assistant", E::Read, K::ExportRelease, std::nullopt, kNone, false, false, 0,
           "AssistantExportReleaseRequest", "ExportReleaseResult"},
          {"assistant.voice_list", "assistant", E::Read, K::AssistantVoices, kChat, kNone, false, false, 0,
           "AssistantVoiceListRequest", "AssistantVoicePage"},
          {"assistant.voice_start", "assistant", E::Execute, K::AssistantVoiceMutation, kChat, kNone, true, true, 1,
           "AssistantVoiceStartRequest", "AssistantVoiceAcceptance"},
          {"assistant.voice_get", "assistant", E::Read, K::AssistantVoice, kChat, kNone, true, false, 0,
           "AssistantVoiceRequest", "AssistantVoiceSnapshot"},
          {"assistant.voice_read", "assistant", E::Read, K::AssistantVoiceText, kChat, kNone, true, false, 0,
           "AssistantVoiceReadRequest", "AssistantVoiceText"},
          {"assistant.voice_stop", "assistant", E::Execute, K::AssistantVoiceMutation, kChat, kNone, true, true, 1,
           "AssistantVoiceControlRequest", "AssistantVoiceAcceptance"},
          {"assistant.voice_cancel", "assistant", E::Execute, K::AssistantVoiceMutation, kChat, kNone, true, true, 1,
           "AssistantVoiceControlRequest", "AssistantVoiceAcceptance"},
          {"assistant.list", "assistant", E::Read, K::AssistantChats, kChat, kNone, false, false, 0, "PageRequest",
           "AssistantChatPage"},
          {"assistant.get", "assistant", E::Read, K::AssistantChat, kChat, kNone, false, false, 0,
           "AssistantChatRequest", "AssistantChatSnapshot"},
          {"assistant.messages", "assistant", E::Read, K::AssistantMessages, kChat, kNone, false, false, 0,
           "AssistantMessagesRequest", "AssistantMessagePage"},
          {"assistant.read", "assistant", E::Read, K::AssistantText, kChat, kNone, true, false, 0,
           "AssistantReadRequest", "AssistantMessageText"},
          {"assistant.create", "assistant", E::Write, K::AssistantMutation, kChat, kNone, false, true, 0,
           "AssistantCreateRequest", "AssistantMutationResult"},
          {"assistant.send", "assistant", E::Execute, K::JobSubmission, std::nullopt, kNone, true, true, 1,
           "AssistantSendRequest", "JobSubmissionResult"},
          {"assistant.delete", "assistant", E::Write, K::AssistantMutation, kChat, kNone, true, true, 1,
           "AssistantDeleteRequest", "AssistantMutationResult"},
      });
  const std::size_t lengths[] = {195, 397, 397, 215, 411, 123, 253, 139, 163, 155, 131, 141, 140, 92, 370, 292};
  for (std::size_t k = 0; k < ops.size(); ++k) EXPECT_EQ(ops[k].description.size(), lengths[k]) << ops[k].id;
}

TEST(AssistantOperations, GuardsAndDerivedNames) {
  const auto ops = build_assistant_operations();
  const json::Json chat_guard = json::Json::array({{{"kind", "assistant_chat"},
                                                    {"id_path", "/chat_id"},
                                                    {"revision_path", "/expected_revision"},
                                                    {"revision_role", "current"},
                                                    {"owner_path", nullptr}}});
  EXPECT_EQ(json::to_value(ops[4].preconditions), chat_guard);   // voice_start
  EXPECT_EQ(json::to_value(ops[14].preconditions), chat_guard);  // send
  EXPECT_EQ(json::to_value(ops[15].preconditions), chat_guard);  // delete
  EXPECT_EQ(json::to_value(ops[7].preconditions)[0]["kind"], "assistant_voice");
  EXPECT_EQ(json::to_value(ops[7].preconditions)[0]["id_path"], "/voice_id");
  EXPECT_EQ(ops[7].tool_name, "assistant_voice_stop");
  EXPECT_EQ(ops[8].cli_command, "qlt assistant voice-cancel");
  EXPECT_EQ(ops[1].e2e_case_ids, std::vector<std::string>{"mcp.assistant.export_get"});
  // The stop and cancel entries differ only in their id, description and what derives from the id.
  EXPECT_EQ(ops[7].input_schema, ops[8].input_schema);
  EXPECT_EQ(ops[7].output_schema, ops[8].output_schema);
  EXPECT_EQ(ops[7].normalise, ops[8].normalise);
  EXPECT_EQ(ops[8].input_schema["required"], json::Json::array({"voice_id", "expected_revision", "idempotency_key"}));
  const OperationDescriptor stop = assistant_voice_control_operation("assistant.voice_stop", ops[7].description);
  EXPECT_EQ(write_descriptor_json(stop), write_descriptor_json(ops[7]));
  // The send answer names its result resource kind as null, written out.
  EXPECT_NE(write_descriptor_json(ops[14]).find(R"("result_resource_kind":null)"), std::string::npos);
  // assistant.list publishes the generic page request as its own schema makes it.
  EXPECT_EQ(ops[9].input_schema["title"], "PageRequest");
  for (const OperationDescriptor& d : ops) {
    EXPECT_EQ(d.id.rfind("assistant.", 0), 0u) << d.id;
    EXPECT_EQ(d.tool_name.find('.'), std::string::npos) << d.id;
  }
}

}  // namespace
}  // namespace quillet::application_api_types
