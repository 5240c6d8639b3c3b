#include "view_bridge/editor_change_bridge.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/text.h"
#include "view_bridge/test_support/answer_refusals.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {
namespace {

const std::string kDigits(64, 'a');
const std::string kOperation = core::concat({"editor:", kDigits});

nlohmann::json changed_ack(std::string operation_id, std::string view_id, nlohmann::json deliveries,
                           bool available = true) {
  return {{"operationId", std::move(operation_id)},
          {"viewId", std::move(view_id)},
          {"deliveries", std::move(deliveries)},
          {"available", available}};
}

nlohmann::json delivery(const char* scope, const char* status) { return {{"scope", scope}, {"status", status}}; }

class EditorChangedAnswers : public ::testing::Test {
 protected:
  void SetUp() override { report_view_heartbeat("main", "v1"); }
  void TearDown() override {
    handle_window_destroyed("main");
    forget_change_announcement(kOperation);
  }
  const Clock::time_point made_at_ = Clock::now();
};

TEST(ChangeOperationIds, Forms) {
  const struct Case {
    std::string id;
    bool valid;
  } cases[] = {
      {kDigits, true},
      {core::concat({"editor:", kDigits}), true},
      {core::concat({"editor:", std::string(32, 'A'), std::string(32, '9')}), true},
      {core::concat({"editor:editor:", kDigits}), false},
      {core::concat({"editor:", std::string(63, 'a')}), false},
      {core::concat({"editor:", std::string(65, 'a')}), false},
      {core::concat({"editor:", std::string(63, 'a'), "g"}), false},
      {core::concat({"Editor:", kDigits}), false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(is_change_operation_id(c.id), c.valid);
  }
}

TEST_F(EditorChangedAnswers, RefusalsInTheirOrder) {
  record_change_announcement(kOperation, "v1", made_at_);
  const auto answer = [&](const std::string& label, const nlohmann::json& ack) {
    return automation_editor_changed_response(label, ack, made_at_);
  };
  test_support::expect_answer_refusals(answer, {
      {"unreadable ack", "main",
       {{"operationId", kOperation}, {"viewId", "v1"}, {"deliveries", nlohmann::json::array()}},
       "missing field `available`"},
      {"another view (before the id check)", "main", changed_ack("bad", "v2", nlohmann::json::array()),
       "Editor session expired"},
      {"a window without a view", "other", changed_ack(kOperation, "v1", nlohmann::json::array()),
       "Editor session expired"},
      {"malformed operation id", "main", changed_ack("editor:12", "v1", nlohmann::json::array()),
       "Invalid editor acknowledgement"},
      {"one scope twice", "main",
       changed_ack(kOperation, "v1", {delivery("memo-modal", "applied"), delivery("memo-modal", "applied")}),
       "Invalid editor acknowledgement"},
  });
  EXPECT_EQ(change_announcement_flags(kOperation), ChangeAnnouncementFlags{});
}

TEST_F(EditorChangedAnswers, FlagsFollowTheAcknowledgements) {
  using F = ChangeAnnouncementFlags;
  const auto none = nlohmann::json::array();
  const struct Case {
    const char* name;
    std::string announced_view;
    std::string operation_id;  // as answered
    nlohmann::json deliveries;
    bool available;
    Clock::duration age;
    F flags;
  } cases[] = {
      {"applied", "v1", kOperation, {delivery("record-detail", "applied")}, true, {}, F{true, false, false}},
      {"both statuses", "v1", kOperation,
       {delivery("record-detail", "applied"), delivery("memo-modal", "editor_conflict_preserved")}, true, {},
       F{true, true, false}},
      {"editor unavailable", "v1", kOperation, none, false, {}, F{false, false, true}},
      {"just inside the window", "v1", kOperation, {delivery("memo-modal", "applied")}, true,
       kChangeAcknowledgementWindow - std::chrono::milliseconds(1), F{true, false, false}},
      {"another view's announcement", "v2", kOperation, {delivery("memo-modal", "applied")}, false, {}, F{}},
      {"late: unavailable, deliveries ignored", "v1", kOperation, {delivery("memo-modal", "applied")}, true,
       kChangeAcknowledgementWindow, F{false, false, true}},
      {"late for another view: still unavailable", "v2", kOperation, none, true, kChangeAcknowledgementWindow,
       F{false, false, true}},
      {"late for no view in particular", "", kOperation, none, true, kChangeAcknowledgementWindow, F{}},
      {"the bare digits name another announcement", "v1", kDigits, {delivery("memo-modal", "applied")}, true, {},
       F{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record_change_announcement(kOperation, c.announced_view, made_at_);
    auto answered =
        automation_editor_changed_response("main", changed_ack(c.operation_id, "v1", c.deliveries, c.available),
                                           made_at_ + c.age);
    ASSERT_TRUE(answered) << answered.error().full_text();
    EXPECT_EQ(change_announcement_flags(kOperation), c.flags);
  }
}

TEST_F(EditorChangedAnswers, FlagsAreNeverCleared) {
  record_change_announcement(kOperation, "v1", made_at_);
  const nlohmann::json answers[] = {
      changed_ack(kOperation, "v1", {delivery("memo-modal", "editor_conflict_preserved")}, false),
      changed_ack(kOperation, "v1", {delivery("memo-modal", "applied")}, true),
      changed_ack(kOperation, "v1", nlohmann::json::array(), true),
  };
  for (const auto& ack : answers) ASSERT_TRUE(automation_editor_changed_response("main", ack, made_at_));
  EXPECT_EQ(change_announcement_flags(kOperation), (ChangeAnnouncementFlags{true, true, true}));

  forget_change_announcement(kOperation);
  EXPECT_FALSE(change_announcement_flags(kOperation).has_value());
  EXPECT_TRUE(automation_editor_changed_response("main", answers[0], made_at_));  // no announcement: accepted
  EXPECT_FALSE(change_announcement_flags(kOperation).has_value());
}

}  // namespace
}  // namespace quillet::view_bridge
