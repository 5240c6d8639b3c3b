#include "view_bridge/editor_read_bridge.h"

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "view_bridge/test_support/scripted_front_end.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;
using test_support::ack_for;
using test_support::RequestEvent;

nlohmann::json snapshot_json(std::string session, std::string scope, bool dirty = false) {
  return {{"editor_session_id", std::move(session)},
          {"draft_revision", "draft:1"},
          {"base_revision", "doc:1"},
          {"scope", std::move(scope)},
          {"dirty", dirty},
          {"editing_conflict", false},
          {"editing_conflict_id", nullptr},
          {"markdown", "text"},
          {"offset", 0},
          {"total_bytes", 4},
          {"next_offset", nullptr},
          {"truncated", false},
          {"selection", nullptr}};
}

types::EditorReadRequest read_request(std::optional<std::string> session = std::nullopt) {
  types::EditorReadRequest request;
  request.memo_id = "memo-1";
  request.editor_session_id = std::move(session);
  return request;
}

const core::ApiError& api_error_of(const core::Error& error) {
  const core::ApiError* api = core::find_api_error(error);
  EXPECT_NE(api, nullptr) << error.full_text();
  static const core::ApiError none;
  return api != nullptr ? *api : none;
}

// The window answers of one read: each window's answer, in the order the windows answer.
struct WindowAnswer {
  std::string label;
  std::string view_id;
  nlohmann::json outcome;
};

class EditorReadBridgeTest : public test_support::FrontEndTest {
 protected:
  void answer_with(std::vector<WindowAnswer> answers) {
    front_end_->set_script([answers](const RequestEvent& event) {
      for (const auto& a : answers) {
        ASSERT_TRUE(automation_editor_read_response(a.label, ack_for(event, a.view_id, a.outcome)));
      }
    });
  }
};

TEST_F(EditorReadBridgeTest, MergesAndOrdersTheAnswersOfEveryWindow) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> windows;  // label, view id
    std::vector<WindowAnswer> answers;
    std::vector<std::string> sessions;  // of the result, in order
    bool first_dirty = false;
  };
  const std::vector<Case> cases = {
      {"record-detail before memo-modal",
       {{"main", "v1"}, {"second", "v2"}},
       {{"main", "v1", {{"Ok", {snapshot_json("m", "memo-modal"), snapshot_json("r", "record-detail")}}}},
        {"second", "v2", {{"Ok", nlohmann::json::array()}}}},
       {"r", "m"}},
      {"one scope ordered by session id",
       {{"main", "v1"}, {"second", "v2"}},
       {{"second", "v2", {{"Ok", {snapshot_json("s-b", "record-detail")}}}},
        {"main", "v1", {{"Ok", {snapshot_json("s-a", "record-detail")}}}}},
       {"s-a", "s-b"}},
      // Two windows with one view id each owe an answer: the dirty editor of the window that answers last is
      // not hidden by the other window's empty answer.
      {"same view id in two windows",
       {{"main", "dup"}, {"second", "dup"}},
       {{"second", "dup", {{"Ok", nlohmann::json::array()}}},
        {"main", "dup", {{"Ok", {snapshot_json("dirty", "record-detail", true)}}}}},
       {"dirty"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [label, view] : c.windows) bind(label, view);
    answer_with(c.answers);
    auto snapshots = capture_editor_snapshots(read_request(), false, false);
    ASSERT_TRUE(snapshots) << snapshots.error().full_text();
    std::vector<std::string> sessions;
    for (const auto& s : *snapshots) sessions.push_back(s.editor_session_id);
    EXPECT_EQ(sessions, c.sessions);
    EXPECT_EQ(snapshots->front().dirty, c.first_dirty);
    for (const auto& [label, view] : c.windows) handle_window_destroyed(label);
  }
}

TEST_F(EditorReadBridgeTest, FailuresCarryTheirApiErrors) {
  const auto editor_error = core::ApiError::make(core::ErrorCode::EditorBusy, "busy now", true, {{"k", 1}});
  struct Case {
    const char* name;
    std::vector<WindowAnswer> answers;  // windows "main" (v1) and "second" (v2)
    std::optional<std::string> session;
    core::ApiError expected;
  };
  const std::vector<Case> cases = {
      {"an error answer ends the read at once",
       {{"main", "v1", {{"Err", core::json::to_value(editor_error)}}}},
       std::nullopt,
       editor_error},
      {"a silent window at the deadline",
       {{"main", "v1", {{"Ok", nlohmann::json::array()}}}},
       std::nullopt,
       core::ApiError::make(core::ErrorCode::DraftCapabilityUnavailable,
                            "Editor did not acknowledge its working snapshot", true)},
  };
  bind("main", "v1");
  bind("second", "v2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer_with(c.answers);
    // Answers given while the event goes out are queued already; a silent window fails the read at once.
    auto snapshots = capture_editor_snapshots(read_request(c.session), false, false, std::chrono::seconds(0));
    ASSERT_FALSE(snapshots);
    EXPECT_EQ(api_error_of(snapshots.error()), c.expected);
  }
}

TEST_F(EditorReadBridgeTest, NoMatchingEditorNamesTheRepairPath) {
  bind("main", "v1");
  automation_view_scopes("main", "v1",
                         {{"s-nav", "v1", "Navigation", "r1", types::ViewScreen::Navigation},
                          {"s-app", "v1", "Main", "r1", types::ViewScreen::Application}});
  answer_with({{"main", "v1", {{"Ok", nlohmann::json::array()}}}});
  struct Case {
    const char* name;
    std::optional<std::string> session;
    bool selection_only;
    core::ErrorCode code;
    const char* last_repair;
  };
  const std::vector<Case> cases = {
      {"no session, draft read", std::nullopt, false, core::ErrorCode::NotFound, "editor.get_draft"},
      {"named session, selection read", "sess", true, core::ErrorCode::DraftSessionExpired, "editor.get_selection"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto snapshots = capture_editor_snapshots(read_request(c.session), c.selection_only, false);
    ASSERT_FALSE(snapshots);
    const core::ApiError& error = api_error_of(snapshots.error());
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, "No matching mounted editor session; open the memo or reread the new session");
    EXPECT_FALSE(error.retryable);
    EXPECT_EQ(error.details.at("repair_operations"),
              (nlohmann::json{"views.list", "views.get", "navigation.open", c.last_repair}));
    EXPECT_EQ(error.details.at("requested_memo_id"), "memo-1");
    ASSERT_EQ(error.details.at("navigation_scopes").size(), 1u);
    EXPECT_EQ(error.details.at("navigation_scopes")[0].at("scope_id"), "s-nav");
    EXPECT_TRUE(error.details.at("repair_guidance").get<std::string>().starts_with("Repeating the editor read"));
  }
}

TEST_F(EditorReadBridgeTest, RefusesBeforeAskingWhenNothingCanAnswer) {
  struct Case {
    const char* name;
    bool handle;
    core::ApiError expected;
  };
  const std::vector<Case> cases = {
      {"no handle", false,
       core::ApiError::make(core::ErrorCode::DraftCapabilityUnavailable, "Editor capture is unavailable", true)},
      {"no window connected", true,
       core::ApiError::make(core::ErrorCode::DraftCapabilityUnavailable,
                            "The application view did not finish connecting before the request deadline", true,
                            {{"completion", "not_started"}, {"phase", "waiting"}, {"reason", "renderer_connecting"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_global_app_handle(c.handle ? app_ : nullptr);
    auto snapshots = capture_editor_snapshots(read_request(), false, false, std::chrono::seconds(0));
    ASSERT_FALSE(snapshots);
    EXPECT_EQ(api_error_of(snapshots.error()), c.expected);
    EXPECT_TRUE(front_end_->events().empty());
  }
}

TEST_F(EditorReadBridgeTest, TheRequestEventCarriesTheReadInItsKeyOrder) {
  bind("main", "v1");
  answer_with({{"main", "v1", {{"Ok", {snapshot_json("s", "record-detail")}}}}});
  const auto before = std::chrono::system_clock::now();
  ASSERT_TRUE(capture_editor_snapshots(read_request(), true, true));
  const auto after = std::chrono::system_clock::now();

  auto emitted = app_->emitted_events();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].name, "automation-editor-read");
  const nlohmann::json payload = front_end_->events().at(0).payload;
  const std::string request_id = payload.at("requestId");
  EXPECT_EQ(emitted[0].payload,
            "{\"requestId\":\"" + request_id + "\",\"expiresAt\":" + payload.at("expiresAt").dump() +
                ",\"request\":{\"memo_id\":\"memo-1\",\"text_layer\":\"source\",\"editor_session_id\":null,"
                "\"expected_draft_revision\":null,\"offset\":0,\"length\":null},\"selectionOnly\":true,"
                "\"fullCapture\":true}");
  auto millis = [](auto t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  };
  const auto expires = payload.at("expiresAt").get<std::int64_t>();
  EXPECT_GE(expires, millis(before) + 30'000 - 1);
  EXPECT_LE(expires, millis(after) + 30'000);
  EXPECT_FALSE(editor_read_pending(request_id));
}

TEST_F(EditorReadBridgeTest, AnswerChecks) {
  bind("main", "v1");
  bind("second", "v2");
  std::vector<std::string> refusals;
  front_end_->set_script([&](const RequestEvent& event) {
    auto refuse = [&](std::string_view label, std::string_view view, nlohmann::json outcome) {
      auto answered = automation_editor_read_response(label, ack_for(event, view, std::move(outcome)));
      refusals.push_back(answered ? "accepted" : answered.error().message());
    };
    refuse("main", "v2", {{"Ok", nlohmann::json::array()}});  // another window's view
    refuse("main", "v1", {{"Ok", {snapshot_json("a", "memo-modal"), snapshot_json("b", "memo-modal")}}});
    refuse("main", "v1", {{"Ok", "text"}});  // malformed outcome
    refuse("main", "v1", {{"Ok", {snapshot_json("a", "memo-modal")}}});
    refuse("main", "v1", {{"Ok", {snapshot_json("late", "record-detail")}}});  // a second answer: dropped
    refuse("second", "v2", {{"Ok", nlohmann::json::array()}});
  });
  auto snapshots = capture_editor_snapshots(read_request(), false, false);
  ASSERT_TRUE(snapshots) << snapshots.error().full_text();
  ASSERT_EQ(snapshots->size(), 1u);
  EXPECT_EQ((*snapshots)[0].editor_session_id, "a");
  ASSERT_EQ(refusals.size(), 6u);
  EXPECT_EQ(refusals[0], "Editor session expired");
  EXPECT_EQ(refusals[1], "An editor scope may appear only once in a view capture");
  EXPECT_NE(refusals[2], "accepted");
  EXPECT_EQ(refusals[3], "accepted");
  EXPECT_EQ(refusals[4], "accepted");
  EXPECT_EQ(refusals[5], "accepted");

  // After the read, a reply finds no entry and is accepted and dropped.
  const RequestEvent done = front_end_->events().back();
  EXPECT_TRUE(automation_editor_read_response("main", ack_for(done, "v1", {{"Ok", nlohmann::json::array()}})));
}

TEST_F(EditorReadBridgeTest, AViewThatGoesAwayFailsTheRead) {
  bind("main", "v1");
  bind("second", "v2");
  std::string request_id;
  front_end_->set_script([&](const RequestEvent& event) {
    request_id = event.payload.at("requestId");
    ASSERT_TRUE(automation_editor_read_response("main", ack_for(event, "v1", {{"Ok", nlohmann::json::array()}})));
    report_view_heartbeat("second", "v3");  // the window reports a new view in place of v2
  });
  auto snapshots = capture_editor_snapshots(read_request(), false, false);
  ASSERT_FALSE(snapshots);
  EXPECT_EQ(api_error_of(snapshots.error()),
            core::ApiError::make(core::ErrorCode::DraftSessionExpired, "Editor view detached during capture", false));
  EXPECT_FALSE(editor_read_pending(request_id));
}

TEST_F(EditorReadBridgeTest, AnAnswerFromAnotherThreadWakesTheRead) {
  bind("main", "v1");
  std::promise<RequestEvent> sent;
  front_end_->set_script([&](const RequestEvent& event) { sent.set_value(event); });
  auto read = std::async(std::launch::async, [] {
    return capture_editor_snapshots(read_request(), false, false, std::chrono::hours(1));
  });
  const RequestEvent event = sent.get_future().get();
  const nlohmann::json outcome = {{"Ok", {snapshot_json("s", "memo-modal")}}};
  ASSERT_TRUE(automation_editor_read_response("main", ack_for(event, "v1", outcome)));
  auto snapshots = read.get();
  ASSERT_TRUE(snapshots) << snapshots.error().full_text();
  EXPECT_EQ(snapshots->at(0).scope, types::EditorScope::MemoModal);
}

}  // namespace
}  // namespace quillet::view_bridge
