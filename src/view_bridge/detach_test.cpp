#include "view_bridge/detach.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "view_bridge/list_selection_bridge.h"
#include "view_bridge/test_support/scripted_front_end.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;

class DetachPassTest : public test_support::FrontEndTest {};

TEST_F(DetachPassTest, RemovesOnlyTheDetachedViewsScopes) {
  bind("main", "v1");
  bind("second", "v2");
  for (const auto& [label, view, n] : {std::tuple{"main", "v1", "1"}, std::tuple{"second", "v2", "2"}}) {
    automation_view_scopes(
        label, view,
        {{std::string("00000000-0000-4000-8000-00000000000") + n, view, "l", "r", types::ViewScreen::Memos}});
    automation_list_scopes(label, view,
                           {{std::string("00000000-0000-4000-8000-00000000010") + n, view, "l", "r", 1, 1, 0, 1, 0}});
  }
  auto views_of = [] {
    std::vector<std::string> views;
    for (const auto& s : list_view_summaries()) views.push_back(s.view_id);
    for (const auto& s : list_live_list_scopes()) views.push_back(s.view_id);
    return views;
  };
  EXPECT_EQ(views_of(), (std::vector<std::string>{"v1", "v2", "v1", "v2"}));

  detach_automation_view("unknown");  // harmless
  EXPECT_EQ(views_of(), (std::vector<std::string>{"v1", "v2", "v1", "v2"}));

  // The pass removes the scopes themselves, also while the window still names the view.
  detach_automation_view("v2");
  EXPECT_EQ(find_view_scope("00000000-0000-4000-8000-000000000002"), std::nullopt);
  EXPECT_EQ(views_of(), (std::vector<std::string>{"v1", "v1"}));
}

}  // namespace
}  // namespace quillet::view_bridge
