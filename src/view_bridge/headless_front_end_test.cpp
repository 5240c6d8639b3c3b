#include "view_bridge/headless_front_end.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "view_bridge/application_view.h"
#include "view_bridge/editor_read_bridge.h"
#include "view_bridge/selection_producer.h"
#include "view_bridge/test_support/scripted_front_end.h"
#include "view_bridge/view_requests.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;

// The scripted front end of the fixture only records here; the stand-in answers.
class HeadlessFrontEndTest : public test_support::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    labels_.push_back(std::string(kMainWindowLabel));
    auto attached = attach_headless_front_end();
    ASSERT_TRUE(attached) << attached.error().full_text();
    stand_in_ = *attached;
  }

  std::shared_ptr<HeadlessFrontEnd> stand_in_;
};

// Each request is answered at once, so no call waits for its deadline.
TEST_F(HeadlessFrontEndTest, AnswersAsTheMainViewWithoutAnEditor) {
  EXPECT_EQ(attached_view_id(kMainWindowLabel), stand_in_->view_id());
  EXPECT_EQ(list_view_summaries(), std::vector<types::ViewSummary>{stand_in_->summary()});

  types::EditorReadRequest read;
  read.memo_id = "memo-1";
  auto snapshots = capture_editor_snapshots(read, false, false);
  ASSERT_FALSE(snapshots);
  EXPECT_EQ(core::find_api_error(snapshots.error())->code, core::ErrorCode::NotFound);
  EXPECT_EQ(core::find_api_error(snapshots.error())->message,
            "No matching mounted editor session; open the memo or reread the new session");

  types::EditorMutationTarget target{"memo-1", types::TextLayer::Source, "s", "draft:1", "doc:1"};
  auto capture = request_selection_producer("sel", target, SelectionRelease{});
  ASSERT_TRUE(capture) << capture.error().full_text();
  EXPECT_FALSE(capture->has_value());

  auto reply = send_view_request(stand_in_->scope_id(), view_get_action(stand_in_->scope_id(), "1"));
  ASSERT_TRUE(reply) << reply.error().full_text();
  auto* get = std::get_if<types::ViewGetReply>(&*reply);
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get->view.scope, stand_in_->summary());
  EXPECT_EQ(eligible_application_view_ids({stand_in_->summary()}), ViewIdSet{stand_in_->view_id()});

  auto update = send_view_request(stand_in_->scope_id(), R"({"kind":"lookup"})");
  ASSERT_FALSE(update);
  EXPECT_EQ(core::find_api_error(update.error())->code, core::ErrorCode::CapabilityUnavailable);
}


// The main view is an application screen that shows no document: a context read says so, a visible document
// read is refused, and the view stays the eligible one.
TEST_F(HeadlessFrontEndTest, ShowsAnApplicationScreenWithoutADocument) {
  auto chosen = choose_eligible_view(std::nullopt);
  ASSERT_TRUE(chosen) << chosen.error().full_text();
  EXPECT_EQ(*chosen, stand_in_->summary());
  EXPECT_TRUE(check_view_still_eligible(*chosen));

  const std::string scope = stand_in_->scope_id();
  auto context = send_view_request(
      scope, R"({"kind":"read_context","request":{"scope_id":")" + scope + R"(","expected_revision":"1"},)"
                 R"("document_scope_id":null})");
  ASSERT_TRUE(context) << context.error().full_text();
  auto* reply = std::get_if<types::ContextReply>(&*context);
  ASSERT_NE(reply, nullptr);
  types::AppContextSnapshot expected;
  expected.state = types::AppContextState::NoDocument;
  expected.scope = stand_in_->summary();
  EXPECT_EQ(reply->context, expected);

  auto document = send_view_request(scope, R"({"kind":"read_document"})");
  ASSERT_FALSE(document);
  EXPECT_EQ(*core::find_api_error(document.error()), view_unavailable_error());
}

}  // namespace
}  // namespace quillet::view_bridge
