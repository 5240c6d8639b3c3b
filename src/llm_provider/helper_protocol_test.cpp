#include <gtest/gtest.h>

#include "core/crypto.h"
#include "llm_provider/activity.h"
#include "llm_provider/backend.h"
#include "llm_provider/helper_protocol.h"
#include "llm_provider/helper_requests.h"

namespace quillet::llm_provider {
namespace {

TEST(LlmRequestLine, CommandBatchAndBase64Fields) {
  EXPECT_EQ(llm_request_line("PREPARE_CORRECT", 2048, "sys", ""), "PREPARE_CORRECT:2048:c3lz|B64:");
  EXPECT_EQ(llm_request_line("PREPARE_AGENT_CACHED", 8192, "", "{}"), "PREPARE_AGENT_CACHED:8192:|B64:e30=");
  // Line feeds and non-ASCII text travel inside the base64 fields, never raw on the line.
  auto line = llm_request_line("GENERATE", 1, "a\nb", "é");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line, "GENERATE:1:" + core::base64_encode("a\nb") + "|B64:" + core::base64_encode("é"));
}

class RecordingBackend final : public LlmBackend {
 public:
  bool is_local_helper() const override { return true; }
  std::uint8_t route_mark() const override { return 0; }
  bool route_interrupted() const override { return false; }
  core::Result<std::string> exchange(std::string_view line) override {
    lines.emplace_back(line);
    return std::string("reply");
  }
  void stop() override {}
  std::vector<std::string> lines;
};

TEST(SendLlmCommand, SendsOneLineAndReturnsTheReply) {
  RecordingBackend backend;
  auto reply = send_llm_command(backend, "PREPARE_TRANSLATE", 2048, "p");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, "reply");
  EXPECT_EQ(backend.lines, std::vector<std::string>{"PREPARE_TRANSLATE:2048:cA==|B64:"});
}

TEST(PrefixPreparationReading, ObjectAndArrayForms) {
  struct Case {
    const char* text;
    PrefixPreparation expected;
  } cases[] = {
      {R"({"prepared_tokens":10,"total_tokens":12,"complete":true,"cache_id":"c1","rebuilt":false})",
       {10, 12, true, "c1", false}},
      {R"({"prepared_tokens":1,"total_tokens":2,"complete":false,"rebuilt":true})", {1, 2, false, std::nullopt, true}},
      {R"({"prepared_tokens":1,"total_tokens":2,"complete":true,"cache_id":null,"rebuilt":false})",
       {1, 2, true, std::nullopt, false}},
      {R"([3,4,true,"c2",false])", {3, 4, true, "c2", false}},
      {R"([3,4,true,null,true])", {3, 4, true, std::nullopt, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_prefix_preparation(c.text);
    ASSERT_TRUE(read.has_value()) << read.error().full_text();
    EXPECT_EQ(*read, c.expected);
  }
}

TEST(PrefixPreparationReading, RefusesIncompleteOrMistypedReplies) {
  for (const char* text : {R"({"prepared_tokens":1,"total_tokens":2,"rebuilt":false})",
                           R"({"prepared_tokens":-1,"total_tokens":2,"complete":true,"rebuilt":false})",
                           R"([1,2,true])", "not json", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_prefix_preparation(text).has_value());
  }
  EXPECT_TRUE(read_prefix_preparation(R"({"prepared_tokens":1,"total_tokens":2,"rebuilt":false})")
                  .error()
                  .message()
                  .starts_with("missing field `complete`"));
}

TEST(CachedAgentPayload, UserThenCacheHintWithoutUnsetPreparedBytes) {
  EXPECT_EQ(cached_agent_payload_json({"body", PromptCacheHint{PromptCacheFamily::AnalysisEvidence, 4, std::nullopt}}),
            R"({"user":"body","cache":{"family":"analysis_evidence","prefix_bytes":4}})");
  EXPECT_EQ(cached_agent_payload_json({"b", PromptCacheHint{PromptCacheFamily::Agent, 1, 7}}),
            R"({"user":"b","cache":{"family":"agent","prefix_bytes":1,"prepared_prefix_bytes":7}})");
  EXPECT_EQ(cached_agent_payload_json({"b", std::nullopt}), R"({"user":"b","cache":null})");
}

TEST(LlmActivity, CallsRaiseGenerationAndStampTheLastActivity) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(100);
  LlmActivity activity([&] { return now; });
  EXPECT_EQ(activity.last_activity(), now);
  now += std::chrono::seconds(5);
  {
    LlmActivityCall call(activity);
    EXPECT_EQ(activity.busy(), 1u);
    EXPECT_EQ(activity.generation(), 1u);
    EXPECT_EQ(activity.last_activity(), now);
    now += std::chrono::seconds(7);
  }
  EXPECT_EQ(activity.busy(), 0u);
  EXPECT_EQ(activity.generation(), 1u);
  EXPECT_EQ(activity.last_activity(), now);
  EXPECT_TRUE(activity.try_set_idle_turn());
  EXPECT_FALSE(activity.try_set_idle_turn());
  activity.clear_idle_turn();
  EXPECT_TRUE(activity.try_set_idle_turn());
}

}  // namespace
}  // namespace quillet::llm_provider
