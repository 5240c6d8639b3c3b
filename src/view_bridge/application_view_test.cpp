#include "view_bridge/application_view.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "view_bridge/test_support/scripted_front_end.h"
#include "view_bridge/view_requests.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;
using test_support::ack_for;
using test_support::RequestEvent;

constexpr const char* kAppScope1 = "00000000-0000-4000-8000-0000000000a1";
constexpr const char* kAppScope2 = "00000000-0000-4000-8000-0000000000a2";
constexpr const char* kListScope = "00000000-0000-4000-8000-0000000000b1";

types::ViewSummary scope_summary(std::string scope, std::string view,
                                 types::ViewScreen screen = types::ViewScreen::Application) {
  return {std::move(scope), std::move(view), "label", "r1", screen};
}

// One window of a case: its label, the view it reports, its scopes and whether a window was built for it.
struct WindowSetup {
  std::string label;
  std::string view_id;
  std::vector<types::ViewSummary> scopes;
  bool built = true;
};

class ApplicationViewTest : public test_support::FrontEndTest {
 protected:
  // Builds and binds the windows, focused ones given the focus in the order listed.
  void open_windows(const std::vector<WindowSetup>& windows, const std::vector<std::string>& focused) {
    for (const auto& window : windows) {
      if (window.built) {
        ASSERT_TRUE(app_->build_window(platform::WindowOptions{.label = window.label, .focused = false}));
      }
      bind(window.label, window.view_id);
      automation_view_scopes(window.label, window.view_id, window.scopes);
    }
    for (const auto& label : focused) ASSERT_TRUE(app_->get_window(label)->set_focus());
  }
  void close_windows() {
    for (const auto& label : labels_) {
      handle_window_destroyed(label);
      if (app_->get_window(label)) (void)app_->close_window(label);
    }
    labels_.clear();
  }
};

TEST_F(ApplicationViewTest, ChoosesTheFocusedOrOnlyApplicationScope) {
  const std::string message(kChooseApplicationViewMessage);
  struct Case {
    const char* name;
    std::vector<WindowSetup> windows;
    std::vector<std::string> focused;
    std::optional<std::string> view_id;
    std::optional<std::string> chosen_scope;  // none: refused with `code`
    core::ErrorCode code = core::ErrorCode::NotFound;
  };
  const WindowSetup first{"w1", "v1", {scope_summary(kAppScope1, "v1")}};
  const WindowSetup second{"w2", "v2", {scope_summary(kAppScope2, "v2")}};
  const std::vector<Case> cases = {
      {"no window", {}, {}, std::nullopt, std::nullopt, core::ErrorCode::NotFound},
      {"only a list scope", {{"w1", "v1", {scope_summary(kListScope, "v1", types::ViewScreen::Memos)}}}, {},
       std::nullopt, std::nullopt, core::ErrorCode::NotFound},
      {"named view not registered", {first}, {"w1"}, "v9", std::nullopt, core::ErrorCode::NotFound},
      {"single candidate without focus", {first}, {}, std::nullopt, kAppScope1},
      {"single candidate without a window", {{"w1", "v1", {scope_summary(kAppScope1, "v1")}, false}}, {},
       std::nullopt, kAppScope1},
      {"two candidates, none focused", {first, second}, {}, std::nullopt, std::nullopt,
       core::ErrorCode::InvalidArgument},
      {"two candidates, the second focused", {first, second}, {"w2"}, std::nullopt, kAppScope2},
      {"two candidates, the first focused", {first, second}, {"w2", "w1"}, std::nullopt, kAppScope1},
      {"focus on a window without an application scope",
       {first, second, {"w3", "v3", {scope_summary(kListScope, "v3", types::ViewScreen::Memos)}}}, {"w3"},
       std::nullopt, std::nullopt, core::ErrorCode::InvalidArgument},
      {"named view chosen although another is focused", {first, second}, {"w2"}, "v1", kAppScope1},
      {"named view compared byte for byte", {first}, {"w1"}, "V1", std::nullopt, core::ErrorCode::NotFound},
      {"focused window whose view has no window built",
       {{"w1", "v1", {scope_summary(kAppScope1, "v1")}, false}, second}, {}, std::nullopt, std::nullopt,
       core::ErrorCode::InvalidArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_windows(c.windows, c.focused);
    auto chosen = choose_eligible_view(c.view_id);
    if (c.chosen_scope) {
      ASSERT_TRUE(chosen) << chosen.error().full_text();
      EXPECT_EQ(chosen->scope_id, *c.chosen_scope);
    } else {
      ASSERT_FALSE(chosen);
      const core::ApiError* error = core::find_api_error(chosen.error());
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(*error, core::ApiError::make(c.code, message, false));
    }
    close_windows();
  }
}

TEST_F(ApplicationViewTest, FindsTheWindowOfAScope) {
  open_windows({{"w1", "v1", {scope_summary(kAppScope1, "v1")}},
                {"w2", "v2", {scope_summary(kAppScope2, "v2")}, false}},
               {});
  auto window = view_scope_window(kAppScope1);
  ASSERT_TRUE(window) << window.error().full_text();
  EXPECT_EQ((*window)->label(), "w1");
  for (const char* scope : {kAppScope2, kListScope}) {
    SCOPED_TRACE(scope);
    auto missing = view_scope_window(scope);
    ASSERT_FALSE(missing);
    EXPECT_EQ(*core::find_api_error(missing.error()), view_unavailable_error());
  }
}

nlohmann::json get_outcome(const types::ViewSummary& scope, nlohmann::json state) {
  return {{"Ok", {{"kind", "get"}, {"view", {{"scope", core::json::to_value(scope)}, {"state", std::move(state)}}}}}};
}

TEST_F(ApplicationViewTest, ConfirmsTheChosenViewWithAGetAtItsRevision) {
  const types::ViewSummary chosen = scope_summary(kAppScope1, "v1");
  const nlohmann::json application_state = {{"kind", "application"}, {"activity_section", nullptr}};
  const auto refused = core::ApiError::make(core::ErrorCode::Busy, "busy", true);
  struct Case {
    const char* name;
    std::optional<nlohmann::json> outcome;  // none: no answer
    std::optional<core::ApiError> error;     // none: confirmed
  };
  const std::vector<Case> cases = {
      {"same application view", get_outcome(chosen, application_state), std::nullopt},
      {"another view", get_outcome(scope_summary(kAppScope1, "v2"), application_state),
       application_context_changed()},
      {"no longer an application screen",
       get_outcome(chosen, {{"kind", "document"}, {"title", "t"}, {"read_only", false}}),
       application_context_changed()},
      {"another reply kind",
       nlohmann::json{{"Ok", {{"kind", "context_capture_released"}, {"released", true}}}},
       application_context_changed()},
      {"refused by the view", nlohmann::json{{"Err", core::json::to_value(refused)}}, refused},
      {"no answer", std::nullopt, view_unavailable_error()},
  };
  open_windows({{"w1", "v1", {chosen}}}, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front_end_->set_script([&](const RequestEvent& e) {
      EXPECT_EQ(e.payload.at("action"), nlohmann::json::parse(view_get_action(kAppScope1, "r1")));
      if (c.outcome) {
        ASSERT_TRUE(automation_view_response("w1", ack_for(e, "v1", *c.outcome)));
      }
    });
    auto confirmed = check_view_still_eligible(chosen, std::chrono::milliseconds(c.outcome ? 30000 : 1));
    if (!c.error) {
      EXPECT_TRUE(confirmed) << confirmed.error().full_text();
    } else {
      ASSERT_FALSE(confirmed);
      EXPECT_EQ(*core::find_api_error(confirmed.error()), *c.error);
    }
  }
}

}  // namespace
}  // namespace quillet::view_bridge
