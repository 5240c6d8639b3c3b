#include "view_bridge/editor_write_bridge.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "view_bridge/test_support/answer_refusals.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;

nlohmann::json write_result_json(std::string operation_id, std::string session, std::string error = {}) {
  nlohmann::json result = {{"operation_id", std::move(operation_id)},
                           {"status", "saved"},
                           {"editor_session_id", std::move(session)},
                           {"draft_revision", "d2"},
                           {"base_revision", "b1"},
                           {"dirty", false}};
  if (!error.empty()) result["error"] = std::move(error);
  return result;
}

nlohmann::json write_ack(std::string request_id, std::string view_id, nlohmann::json outcome) {
  return {{"requestId", std::move(request_id)}, {"viewId", std::move(view_id)}, {"outcome", std::move(outcome)}};
}

// An "Ok" result whose compact form is exactly `length` bytes long, padded through its error text.
types::EditorWriteOutcome result_of_length(std::size_t length) {
  types::EditorOperationResult result;
  result.operation_id = "op";
  result.editor_session_id = "s";
  result.error = "";
  const std::size_t bare = compact_outcome_length(types::EditorWriteOutcome{std::optional(result)});
  result.error = std::string(length - bare, 'x');
  return types::EditorWriteOutcome{std::optional(result)};
}

class EditorWriteAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    report_view_heartbeat("main", "v1");
    report_view_heartbeat("second", "v2");
  }
  void TearDown() override {
    handle_window_destroyed("main");
    handle_window_destroyed("second");
  }
  // A pending write for the view `view_id` and operation "op-1", expecting both windows, that records the
  // views bound to it in `bound_`.
  EditorWriteTable::Registration pend(const std::string& request_id, const std::string& view_id) {
    return pending_editor_writes().insert(
        request_id, {{"main", "v1"}, {"second", "v2"}},
        PendingEditorWrite{view_id, "op-1", [this](std::string_view view, std::string_view session) {
                             bound_.push_back(std::string(view) + "/" + std::string(session));
                           }});
  }
  std::vector<std::string> bound_;
};

TEST(EditorReceiptBudget, CompactFormIsMeasuredExactly) {
  types::EditorOperationResult result;
  result.operation_id = "o";
  result.editor_session_id = "s";
  result.draft_revision = "d";
  result.base_revision = "b";
  const struct Case {
    const char* name;
    types::EditorWriteOutcome outcome;
    std::string text;
  } cases[] = {
      {"ok without result", types::EditorWriteOutcome{std::optional<types::EditorOperationResult>()},
       R"({"Ok":null})"},
      {"ok with result, absent optionals as null", types::EditorWriteOutcome{std::optional(result)},
       R"({"Ok":{"operation_id":"o","status":"applied_to_draft","editor_session_id":"s","draft_revision":"d",)"
       R"("base_revision":"b","persisted_revision":null,"dirty":false,"editing_conflict":false,)"
       R"("editing_conflict_id":null,"error":null,"editor_delivery":null}})"},
      {"err", types::EditorWriteOutcome{core::ApiError::make(core::ErrorCode::NotFound, "gone", false)},
       R"({"Err":{"code":"NOT_FOUND","message":"gone","retryable":false,"details":null}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::json::to_text(c.outcome), c.text);
    EXPECT_EQ(compact_outcome_length(c.outcome), c.text.size());
  }
}

TEST_F(EditorWriteAnswers, RefusalsInTheirOrder) {
  auto pending = pend("req-1", "v1");
  const std::string long_error(kEditorReceiptBudget, 'x');
  const auto answer = [&](const std::string& label, const nlohmann::json& ack) {
    return automation_editor_write_response(label, ack);
  };
  test_support::expect_answer_refusals(answer, {
      {"unreadable ack", "main", {{"requestId", "req-1"}, {"viewId", "v1"}}, "missing field `outcome`"},
      {"another window's view (before the budget)", "main",
       write_ack("req-1", "v2", {{"Ok", write_result_json("op-1", "s", long_error)}}), "Editor view expired"},
      {"a window without a view", "unknown", write_ack("req-1", "v1", {{"Ok", nullptr}}), "Editor view expired"},
      {"a view id differing only in case", "main", write_ack("req-1", "V1", {{"Ok", nullptr}}),
       "Editor view expired"},
      {"over budget (before the request lookup)", "main",
       write_ack("no-such-request", "v1", {{"Ok", write_result_json("op-1", "s", long_error)}}),
       "Editor receipt exceeds budget"},
  });
  EXPECT_TRUE(bound_.empty());
  EXPECT_FALSE(pending.receive_until(Clock::now()).has_value());
}

TEST_F(EditorWriteAnswers, TheBudgetAdmitsExactlyItsLength) {
  auto pending = pend("req-1", "v1");
  for (const std::size_t length : {kEditorReceiptBudget, kEditorReceiptBudget + 1}) {
    SCOPED_TRACE(length);
    const auto outcome = result_of_length(length);
    ASSERT_EQ(compact_outcome_length(outcome), length);
    const auto ack = write_ack("req-1", "v1", core::json::to_value(outcome));
    auto answered = automation_editor_write_response("main", ack);
    EXPECT_EQ(answered.has_value(), length <= kEditorReceiptBudget);
    if (!answered) {
      EXPECT_EQ(answered.error().message(), "Editor receipt exceeds budget");
    }
  }
  EXPECT_TRUE(pending.receive_until(Clock::now()).has_value());
}

TEST_F(EditorWriteAnswers, DeliveryAndViewBinding) {
  const struct Case {
    const char* name;
    std::string pending_view;
    std::string label;
    std::string view;
    nlohmann::json outcome;
    bool delivered;
    std::vector<std::string> bound;
  } cases[] = {
      {"result of the operation binds the view", "v1", "main", "v1", {{"Ok", write_result_json("op-1", "s1")}},
       true, {"v1/s1"}},
      {"result of another operation is delivered unbound", "v1", "main", "v1",
       {{"Ok", write_result_json("op-2", "s1")}}, true, {}},
      {"no result", "v1", "main", "v1", {{"Ok", nullptr}}, true, {}},
      {"an error passes unchanged", "v1", "main", "v1",
       {{"Err", {{"code", "NOT_FOUND"}, {"message", "m"}, {"retryable", false}, {"details", nullptr}}}}, true, {}},
      {"a write for another view drops the answer", "v2", "main", "v1", {{"Ok", write_result_json("op-1", "s1")}},
       false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bound_.clear();
    auto pending = pend("req-1", c.pending_view);
    auto answered = automation_editor_write_response(c.label, write_ack("req-1", c.view, c.outcome));
    ASSERT_TRUE(answered) << answered.error().full_text();
    auto message = pending.receive_until(Clock::now());
    ASSERT_EQ(message.has_value(), c.delivered);
    if (message) {
      auto sent = core::json::decode_value<types::EditorWriteOutcome>(c.outcome);
      ASSERT_TRUE(sent);
      EXPECT_EQ(*message, *sent);  // unchanged
    }
    EXPECT_EQ(bound_, c.bound);
  }
}

TEST_F(EditorWriteAnswers, UnknownLateAndRepeatedAnswersAreDropped) {
  const auto ok = nlohmann::json{{"Ok", nullptr}};
  EXPECT_TRUE(automation_editor_write_response("main", write_ack("never-sent", "v1", ok)));
  {
    auto pending = pend("req-1", "v1");
    EXPECT_TRUE(automation_editor_write_response("main", write_ack("req-1", "v1", ok)));
    EXPECT_TRUE(automation_editor_write_response("main", write_ack("req-1", "v1", ok)));  // owed once
    EXPECT_TRUE(pending.receive_until(Clock::now()).has_value());
    EXPECT_FALSE(pending.receive_until(Clock::now()).has_value());
  }
  EXPECT_FALSE(pending_editor_writes().contains("req-1"));
  EXPECT_TRUE(automation_editor_write_response("main", write_ack("req-1", "v1", ok)));  // after the wait
}

}  // namespace
}  // namespace quillet::view_bridge
