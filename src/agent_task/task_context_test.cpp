#include "agent_task/task_context.h"

#include <string>

#include <gtest/gtest.h>

#include "core/text.h"

namespace quillet::agent_task {
namespace {

// The smallest readable context, with `extra` members added before the closing brace.
std::string smallest(const std::string& extra = "") {
  return R"({"report_id":"r1","session_id":"s1","user_request":"Sum up","state":"running","scope":{},"history":[])" +
         extra + "}";
}

constexpr const char* kEmptyMemoRefs = R"({"cited":[],"created":[],"deleted":[],"edited":[],"read":[]})";

TEST(TaskContext, SmallestContextIsWrittenWithItsAlwaysMembersInOrder) {
  auto context = decode_agent_task_context(smallest());
  ASSERT_TRUE(context.has_value()) << context.error().full_text();
  EXPECT_EQ(encode_agent_task_context(*context),
            core::concat({R"({"completion_disputes":0,"report_id":"r1","session_id":"s1","user_request":"Sum up",)"
                          R"("state":"running","scope":{},"history":[],"final_answer":null,"error":null,"memo_refs":)",
                          kEmptyMemoRefs, R"(,"completed":[],"committed_waves":[]})"}));
  EXPECT_FALSE(context->final_answer.has_value());
  EXPECT_FALSE(context->replan_after_user_input);
  EXPECT_TRUE(context->contract_knowledge.empty());
}

TEST(TaskContext, ReadsAndRewritesMembersByTheirRules) {
  struct Case {
    std::string extra;
    std::string written;  // what follows `"history":[]` in the re-encoded text, up to `"memo_refs"`
  } cases[] = {
      {R"(,"final_answer":null)", R"(,"final_answer":null,"error":null,)"},
      {R"(,"final_answer":{"text":"done"},"error":"late")", R"(,"final_answer":{"text":"done"},"error":"late",)"},
      {R"(,"unknown":{"a":[1,[2]]})", R"(,"final_answer":null,"error":null,)"},
      {R"(,"activity_phase":null,"review_repair_tools":[],"replan_after_user_input":false)",
       R"(,"final_answer":null,"error":null,)"},
      {R"(,"error_reason":{"cancelled":null},"history_effects_applied":18446744073709551615)",
       R"(,"history_effects_applied":18446744073709551615,"final_answer":null,"error":null,"error_reason":"cancelled",)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    auto context = decode_agent_task_context(smallest(c.extra));
    ASSERT_TRUE(context.has_value()) << context.error().full_text();
    const std::string text = encode_agent_task_context(*context);
    const auto from = text.find(R"("history":[])") + 12;
    EXPECT_EQ(text.substr(from, text.find(R"("memo_refs")") - from), c.written);
  }

  auto context = decode_agent_task_context(
      R"({"report_id":"r1","session_id":"s1","user_request":"u","state":{"failed":null},"scope":{},"history":[],)"
      R"("completion_disputes":4294967295,"completed":["resumed"]})");
  ASSERT_TRUE(context.has_value()) << context.error().full_text();
  EXPECT_EQ(context->state, AgentTaskState::Failed);
  EXPECT_EQ(context->completion_disputes, 4294967295u);
  const std::string text = encode_agent_task_context(*context);
  EXPECT_NE(text.find(R"("state":"failed")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("completed":["resumed"])"), std::string::npos) << text;
}

// The captured input, the request context and the run target are held as the values they were stored as: a
// member their records do not declare is kept, and each comes back as it was read.
TEST(TaskContext, HeldRecordsComeBackAsStored) {
  const std::string held = R"({"byte_count":2,"job_id":"j","note":[1]})";
  for (const char* key : {"task_input", "request_context", "bound_target", "prepared_task"}) {
    SCOPED_TRACE(key);
    const std::string member = core::concat({R"(,")", key, R"(":)", held});
    auto context = decode_agent_task_context(smallest(member));
    ASSERT_TRUE(context.has_value()) << context.error().full_text();
    EXPECT_NE(encode_agent_task_context(*context).find(member), std::string::npos);
  }
}

TEST(TaskContext, RefusesWhatTheStoredFormDoesNotAllow) {
  const std::string cases[] = {
      "{}",
      R"({"report_id":"r1"})",
      smallest(R"(,"completion_disputes":null)"),
      smallest(R"(,"completion_disputes":-1)"),
      smallest(R"(,"completion_disputes":1.5)"),
      smallest(R"(,"completion_disputes":4294967296)"),
      smallest(R"(,"replan_after_user_input":null)"),
      smallest(R"(,"completed":null)"),
      smallest(R"(,"memo_refs":null)"),
      smallest(R"(,"contract_knowledge":null)"),
      smallest(R"(,"report_id":"again")"),
      smallest(","),
      smallest() + " {}",
      R"({"report_id":"r1","session_id":"s1","user_request":"u","state":"Running","scope":{},"history":[]})",
      R"({"report_id":"r1","session_id":"s1","user_request":"u","state":"running","scope":null,"history":[]})",
      "not json",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decode_agent_task_context(text).has_value());
  }
  EXPECT_NE(decode_agent_task_context("{}").error().full_text().find("report_id"), std::string::npos);
  EXPECT_NE(decode_agent_task_context(R"({"report_id":"r1"})").error().full_text().find("session_id"),
            std::string::npos);
  EXPECT_TRUE(decode_agent_task_context(smallest() + " \n").has_value());
}

TEST(TaskContext, PositionalFormNeedsTheAnswerAndErrorElements) {
  // Elements 1-9 empty, then report_id, session_id, ..., up to `history` (element 28).
  std::string head = "[null,null,null,0,[],null,null,null,null,\"r1\",\"s1\",null,null,null,null,null,{},null,null,"
                     "null,null,null,{},\"u\",false,\"running\",{},[]";
  EXPECT_FALSE(decode_agent_task_context(head + "]").has_value());  // 28 elements: no final_answer
  EXPECT_FALSE(decode_agent_task_context(head + ",null]").has_value());       // 29: still none
  EXPECT_FALSE(decode_agent_task_context(head + ",null,null]").has_value());  // 30: no error
  const std::string all = head + ",null,null,null,null,null,{},[],[],null";  // all 37
  EXPECT_TRUE(decode_agent_task_context(all + "]").has_value());
  EXPECT_FALSE(decode_agent_task_context(all + ",null]").has_value());
  auto context = decode_agent_task_context(head + ",null,null,null]");
  ASSERT_TRUE(context.has_value()) << context.error().full_text();
  EXPECT_EQ(context->report_id, "r1");
  EXPECT_EQ(context->user_request, "u");
}

TEST(TaskContext, StoredContextRewrite) {
  EXPECT_FALSE(rewrite_stored_agent_task_context(R"({"state":"done","history":[]})").has_value());
  EXPECT_FALSE(rewrite_stored_agent_task_context("plain text").has_value());
  auto rewritten = rewrite_stored_agent_task_context(smallest(R"(,"legacy":1)"));
  ASSERT_TRUE(rewritten.has_value());
  ASSERT_TRUE(rewritten->has_value());
  EXPECT_EQ(**rewritten, encode_agent_task_context(*decode_agent_task_context(smallest())));
}

}  // namespace
}  // namespace quillet::agent_task
