#include "app/change_hooks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent_task/agent_runs.h"
#include "app/app_config.h"
#include "app_testing/headless_app.h"
#include "events/change_hooks.h"
#include "platform/shell_headless.h"
#include "settings/app_settings.h"
#include "state/app_state.h"

namespace quillet::app {
namespace {

using app_testing::emitted_event_lines;

TEST(ChangeHooks, SecondInstallationReplacesOnlyTheDocumentsSavedHook) {
  auto first = platform::HeadlessApp::create(application_config());
  auto second = platform::HeadlessApp::create(application_config());
  ASSERT_TRUE(first.has_value() && second.has_value());
  auto state = state::build_app_state(settings::AppSettings{}, nullptr, {});
  ASSERT_TRUE(state::register_app_state(**first, state));
  events::ChangeHooks hooks;

  install_change_hooks(**first, state->agent_runs.get(), hooks);
  install_change_hooks(**second, nullptr, hooks);
  hooks.notify_memos_changed();
  hooks.notify_documents_saved();
  hooks.notify_memo_embedding("m1");  // finds the first application's state; indexes nothing yet

  EXPECT_EQ(emitted_event_lines(**first), std::vector<std::string>{"memos-changed null"});
  EXPECT_EQ(emitted_event_lines(**second), std::vector<std::string>{"documents-saved null"});
  ASSERT_NE(state->agent_runs->memo_embedding_hook.get(), nullptr);
  (*state->agent_runs->memo_embedding_hook.get())("m2");
}

TEST(ChangeHooks, HooksOfAnApplicationThatIsGoneDoNothing) {
  events::ChangeHooks hooks;
  {
    auto app = platform::HeadlessApp::create(application_config());
    ASSERT_TRUE(app.has_value());
    install_change_hooks(**app, nullptr, hooks);
  }
  hooks.notify_memos_changed();
  hooks.notify_documents_saved();
  hooks.notify_memo_embedding("m1");
}

}  // namespace
}  // namespace quillet::app
