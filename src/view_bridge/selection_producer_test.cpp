#include "view_bridge/selection_producer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "core/uuid.h"
#include "view_bridge/test_support/scripted_front_end.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;
using test_support::ack_for;
using test_support::RequestEvent;

types::EditorMutationTarget selection_target() {
  return types::EditorMutationTarget{.memo_id = "memo-1",
                                     .text_layer = types::TextLayer::Source,
                                     .editor_session_id = "sess",
                                     .expected_draft_revision = "draft:7",
                                     .expected_revision = "doc:3"};
}

nlohmann::json capture_json(std::string view, std::string session = "sess", std::string draft = "draft:7",
                            std::string base = "doc:3") {
  return {{"origin",
           {{"view_id", std::move(view)},
            {"editor_session_id", std::move(session)},
            {"expected_draft_revision", std::move(draft)}}},
          {"base_revision", std::move(base)},
          {"before_markdown", "before"},
          {"text", "picked"}};
}

SelectionProducerAction begin_action() {
  return SelectionBegin{types::EditorSelectionTarget{selection_target(), "sel:1"}};
}

struct Answer {
  std::string label;
  std::string view_id;
  nlohmann::json outcome;
};

class SelectionProducerTest : public test_support::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    bind("main", "v1");
    bind("second", "v2");
  }
  void answer_with(std::vector<Answer> answers) {
    front_end_->set_script([answers](const RequestEvent& event) {
      for (const auto& a : answers) {
        ASSERT_TRUE(automation_selection_producer_response(a.label, ack_for(event, a.view_id, a.outcome)));
      }
    });
  }
};

TEST_F(SelectionProducerTest, RoundTripOutcomes) {
  const auto editor_error = core::ApiError::make(core::ErrorCode::EditorDirty, "dirty", false);
  const nlohmann::json none = {{"Ok", nullptr}};
  struct Case {
    const char* name;
    SelectionProducerAction action;
    std::vector<Answer> answers;
    std::optional<std::string> captured_view;  // the capture's view when one is expected
    std::optional<core::ApiError> error;
  };
  const auto ambiguous =
      core::ApiError::make(core::ErrorCode::DraftCapabilityUnavailable, "Selection editor identity is ambiguous", true);
  const auto unknown = core::ApiError::make(core::ErrorCode::DraftCapabilityUnavailable,
                                            "Selection editor response is unknown; recover the original request", true);
  const auto mismatch = core::ApiError::make(core::ErrorCode::RevisionConflict,
                                             "Selection capture does not match its originating editor", false);
  const std::vector<Case> cases = {
      {"capture then none",
       begin_action(),
       {{"main", "v1", {{"Ok", capture_json("v1")}}}, {"second", "v2", none}},
       "v1",
       std::nullopt},
      {"none then capture",
       begin_action(),
       {{"second", "v2", none}, {"main", "v1", {{"Ok", capture_json("v1")}}}},
       "v1",
       std::nullopt},
      {"nobody holds it",
       SelectionRelease{},
       {{"main", "v1", none}, {"second", "v2", none}},
       std::nullopt,
       std::nullopt},
      {"two captures",
       begin_action(),
       {{"main", "v1", {{"Ok", capture_json("v1")}}}, {"second", "v2", {{"Ok", capture_json("v2")}}}},
       std::nullopt,
       ambiguous},
      {"error ends it at once",
       begin_action(),
       {{"main", "v1", {{"Err", core::json::to_value(editor_error)}}}},
       std::nullopt,
       editor_error},
      {"one view silent", begin_action(), {{"main", "v1", none}}, std::nullopt, unknown},
      {"capture of another session",
       begin_action(),
       {{"main", "v1", {{"Ok", capture_json("v1", "other")}}}},
       std::nullopt,
       mismatch},
      {"capture naming another view",
       begin_action(),
       {{"main", "v1", {{"Ok", capture_json("v2")}}}},
       std::nullopt,
       mismatch},
      {"begin capture of another draft",
       begin_action(),
       {{"main", "v1", {{"Ok", capture_json("v1", "sess", "draft:8")}}}},
       std::nullopt,
       mismatch},
      {"prepare accepts another draft",
       SelectionPrepare{"new", "op-1"},
       {{"main", "v1", {{"Ok", capture_json("v1", "sess", "draft:8")}}}, {"second", "v2", none}},
       "v1",
       std::nullopt},
      {"revision without its prefix",
       SelectionPrepare{"new", "op-1"},
       {{"main", "v1", {{"Ok", capture_json("v1", "sess", "draft:7", "3")}}}},
       std::nullopt,
       mismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer_with(c.answers);
    auto result = request_selection_producer("sel-1", selection_target(), c.action, std::chrono::seconds(0));
    if (c.error) {
      ASSERT_FALSE(result);
      const core::ApiError* error = core::find_api_error(result.error());
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(*error, *c.error);
    } else {
      ASSERT_TRUE(result) << result.error().full_text();
      ASSERT_EQ(result->has_value(), c.captured_view.has_value());
      if (*result) {
        EXPECT_EQ((*result)->origin.view_id, *c.captured_view);
      }
    }
    const std::string request_id = front_end_->events().back().payload.at("requestId");
    EXPECT_FALSE(selection_producer_pending(request_id));
  }
}

TEST_F(SelectionProducerTest, ThePayloadNamesTheSelectionTargetAndAction) {
  answer_with({{"main", "v1", {{"Ok", nullptr}}}, {"second", "v2", {{"Ok", nullptr}}}});
  ASSERT_TRUE(request_selection_producer("sel-1", selection_target(), SelectionFinish{"op-1", std::nullopt}));
  auto emitted = app_->emitted_events();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].name, "automation-selection-producer");
  const nlohmann::json payload = front_end_->events().at(0).payload;
  const std::string request_id = payload.at("requestId");
  EXPECT_TRUE(core::Uuid::parse_canonical(request_id));
  EXPECT_EQ(emitted[0].payload,
            "{\"requestId\":\"" + request_id +
                "\",\"selectionId\":\"sel-1\",\"target\":{\"memo_id\":\"memo-1\",\"text_layer\":\"source\","
                "\"editor_session_id\":\"sess\",\"expected_draft_revision\":\"draft:7\",\"expected_revision\":"
                "\"doc:3\"},\"action\":{\"kind\":\"finish\",\"operation_id\":\"op-1\",\"result\":null},"
                "\"expiresAt\":" +
                payload.at("expiresAt").dump() + "}");
}

TEST_F(SelectionProducerTest, AnswersFromTheWrongWindowAndDetachment) {
  std::vector<std::string> outcomes;
  front_end_->set_script([&](const RequestEvent& event) {
    auto answered = automation_selection_producer_response("second", ack_for(event, "v1", {{"Ok", nullptr}}));
    outcomes.push_back(answered ? "accepted" : answered.error().message());
    answered = automation_selection_producer_response("main", ack_for(event, "v1", {{"Ok", "text"}}));
    outcomes.push_back(answered ? "accepted" : "refused");
    handle_window_destroyed("second");
  });
  auto result = request_selection_producer("sel-1", selection_target(), begin_action(), std::chrono::seconds(0));
  ASSERT_FALSE(result);
  const core::ApiError* error = core::find_api_error(result.error());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(*error, core::ApiError::make(core::ErrorCode::DraftSessionExpired,
                                         "Selection editor detached during capture", false));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Editor view expired", "refused"}));
}

TEST_F(SelectionProducerTest, NoHandleSendsNothing) {
  set_global_app_handle(nullptr);
  auto result = request_selection_producer("sel-1", selection_target(), SelectionRelease{});
  ASSERT_FALSE(result);
  EXPECT_EQ(*core::find_api_error(result.error()), core::ApiError::make(core::ErrorCode::DraftCapabilityUnavailable,
                                                                        "The editor runtime is unavailable", true));
  EXPECT_TRUE(front_end_->events().empty());
}

TEST(SelectionCaptureRecords, OutcomeDecoding) {
  const char* capture = R"({"origin":{"view_id":"v","editor_session_id":"s","expected_draft_revision":"d"},)"
                        R"("base_revision":"b","before_markdown":"m","text":"t"})";
  const SelectionProducerCapture expected{{std::nullopt, "v", "s", "d"}, "b", "m", "t"};
  struct Case {
    std::string input;
    std::optional<SelectionProducerOutcome> decoded;  // none: refused
  };
  const std::vector<Case> cases = {
      {R"({"Ok":null})", SelectionProducerOutcome{std::nullopt}},
      {std::string(R"({"Ok":)") + capture + "}", SelectionProducerOutcome{expected}},
      {R"({"Ok":[["c","v","s","d"],"b","m","t"]})",
       SelectionProducerOutcome{SelectionProducerCapture{{"c", "v", "s", "d"}, "b", "m", "t"}}},
      {R"({"Ok":[[null,"v","s","d"],"b","m","t"]})", SelectionProducerOutcome{expected}},
      {R"({"Ok":{"origin":{"view_id":"v","editor_session_id":"s","expected_draft_revision":"d",)"
       R"("reviewed_conflict_id":null},"base_revision":"b","before_markdown":"m","text":"t"}})",
       SelectionProducerOutcome{expected}},
      {R"({"Err":{"code":"NOT_FOUND","message":"gone","retryable":false,"details":null}})",
       SelectionProducerOutcome{core::ApiError::make(core::ErrorCode::NotFound, "gone", false)}},
      {R"({"Ok":"text"})", std::nullopt},
      {R"("Ok")", std::nullopt},
      {R"({"Ok":null,"Err":null})", std::nullopt},
      {R"({"Fine":null})", std::nullopt},
      {R"({"Ok":{"origin":{"view_id":"v","editor_session_id":"s","expected_draft_revision":"d"},)"
       R"("base_revision":"b","text":"t"})",
       std::nullopt},
      {R"({"Ok":{"origin":{"view_id":"v","editor_session_id":"s","expected_draft_revision":"d"},)"
       R"("base_revision":"b","before_markdown":"m","text":"t","extra":1})",
       std::nullopt},
      {R"({"Ok":{"origin":{"view_id":"v","editor_session_id":"s","expected_draft_revision":"d"},)"
       R"("base_revision":5,"before_markdown":"m","text":"t"})",
       std::nullopt},
      {R"({"Ok":[["v","s","d"],"b","m","t"]})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto decoded = core::json::decode_text<SelectionProducerOutcome>(c.input);
    ASSERT_EQ(decoded.has_value(), c.decoded.has_value()) << (decoded ? "" : decoded.error().message);
    if (decoded) {
      EXPECT_EQ(*decoded, *c.decoded);
    }
  }
}

}  // namespace
}  // namespace quillet::view_bridge
