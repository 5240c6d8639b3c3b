#include "harness/harness_handle.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::harness {
namespace {

// A call path that records what it was sent and answers with a fixed result.
struct RecordingCall {
  std::shared_ptr<std::vector<std::pair<std::string, std::string>>> sent =
      std::make_shared<std::vector<std::pair<std::string, std::string>>>();
  std::expected<LlmCompletion, HarnessError> answer = LlmCompletion{"{\"response\":1}"};

  HarnessCall call() const {
    return [sent = sent, answer = answer](std::string_view instruction, std::string_view prompt) {
      sent->emplace_back(std::string(instruction), std::string(prompt));
      return answer;
    };
  }
};

TEST(HarnessHandle, AnalysisIdentityIsNoneForEveryKindWhateverTheCallsDid) {
  for (HarnessKind kind : {HarnessKind::Codex, HarnessKind::ClaudeCode, HarnessKind::Pi}) {
    SCOPED_TRACE(static_cast<int>(kind));
    RecordingCall failing;
    failing.answer = std::unexpected(HarnessError::failed("tool not found"));
    const std::shared_ptr<LlmProcessor> processor = HarnessHandle::create(kind, failing.call());

    EXPECT_EQ(processor->analysis_identity(), std::nullopt) << "before any call";
    EXPECT_TRUE(failing.sent->empty()) << "asking starts nothing";
    EXPECT_FALSE(processor->complete_json_text("{}").has_value());
    EXPECT_EQ(processor->analysis_identity(), std::nullopt) << "after a failed call";
    EXPECT_EQ(failing.sent->size(), 1u);

    // A sub-agent call compares the identity with the text it read before the call; none equals no text.
    for (const std::optional<std::string>& before : {std::optional<std::string>(""),
                                                     std::optional<std::string>("local:model.gguf")}) {
      EXPECT_NE(processor->analysis_identity(), before);
    }
  }
}

TEST(HarnessHandle, PiTextCallIsTheReplyTextOfTheCompletionCall) {
  RecordingCall pi;
  pi.answer = LlmCompletion{"{\"decision\":\"next\"}"};
  const auto handle = HarnessHandle::create(HarnessKind::Pi, pi.call());

  const auto text = handle->complete_json_text("plan the next step");
  const auto completion = handle->complete_json("plan the next step");
  ASSERT_TRUE(text.has_value());
  ASSERT_TRUE(completion.has_value());
  EXPECT_EQ(*text, "{\"decision\":\"next\"}");
  EXPECT_EQ(completion->text, *text);

  ASSERT_EQ(pi.sent->size(), 2u);
  EXPECT_EQ((*pi.sent)[0], (*pi.sent)[1]) << "both send the same instruction and prompt";
  EXPECT_EQ((*pi.sent)[0].first, kRoleInstruction);
  EXPECT_EQ((*pi.sent)[0].second, "plan the next step");
  EXPECT_EQ(kRoleInstruction.size(), 212u);
}

TEST(HarnessHandle, PiFailuresReachTheCallerAsTheirDisplayText) {
  struct Case {
    HarnessError error;
    const char* display;
  };
  const Case cases[] = {
      {HarnessError::context_exceeded(), "Model input exceeds its context window"},
      {HarnessError::output_limit(), "model_output_limit"},
      {HarnessError::failed("Pi generation was cancelled"), "Pi generation was cancelled"},
      {HarnessError::invalid_response("no JSON value"), "Model returned an invalid response: no JSON value"},
      {HarnessError::unsupported_configuration("schema too deep"),
       "Model response configuration is unsupported: schema too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(c.error.display(), c.display);
    RecordingCall pi;
    pi.answer = std::unexpected(c.error);
    const auto handle = HarnessHandle::create(HarnessKind::Pi, pi.call());
    const auto text = handle->complete_json_text("p");
    const auto completion = handle->complete_json("p");
    ASSERT_FALSE(text.has_value());
    ASSERT_FALSE(completion.has_value());
    EXPECT_EQ(text.error(), c.display);
    EXPECT_EQ(completion.error(), c.display);
  }
}

}  // namespace
}  // namespace quillet::harness
