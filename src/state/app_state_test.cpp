#include "state/app_state.h"

#include <gtest/gtest.h>

#include "app_testing/headless_app.h"
#include "platform/shell_headless.h"
#include "settings/app_settings.h"

namespace quillet::state {
namespace {

TEST(AppState, BuiltEmptyWithTheFocusSwitchesOfTheSettings) {
  settings::AppSettings s;
  s.focus_on_recording = true;
  s.focus_on_complete = false;
  mcp::McpToolRegistry tools{{"memos_list", mcp::McpTool{"memos_list", "memos.list"}}};
  auto state = build_app_state(s, nullptr, tools);

  EXPECT_EQ(state->core->processor.get(), nullptr);  // setup mode
  EXPECT_TRUE(state->core->queue->observe_queue_state().tasks.empty());
  EXPECT_TRUE(state->recording->running_sessions.empty());
  EXPECT_FALSE(review_history::session_registry_get(*state->sessions, "s1").has_value());
  EXPECT_TRUE(state->shortcuts->focus_on_recording.get());
  EXPECT_FALSE(state->shortcuts->focus_on_complete.get());
  EXPECT_EQ(state->shortcuts->recording_hotkey.get(), "");
  EXPECT_EQ(state->app_context->get(), nullptr);
  EXPECT_EQ(*state->mcp_tools, tools);
  // The agent runs share the one session-state lock.
  EXPECT_EQ(state->agent_runs->session_state_lock, state->session_state_lock);
  EXPECT_EQ(state->registry_map->get("anything"), nullptr);
  EXPECT_TRUE(state->launch_threads->thread_names().empty());
}

TEST(AppState, ProcessorGoesIntoTheCoreSlot) {
  auto processor = transcription::new_audio_processor("/models/parakeet-tdt-0.6b-v3-onnx", "/models/llm.gguf");
  auto state = build_app_state(settings::AppSettings{}, processor, {});
  EXPECT_EQ(state->core->processor.get(), processor);
  EXPECT_EQ(processor->sample_rate, 16000u);
}

TEST(AppState, RegisteredOnceAndFoundByType) {
  auto app = app_testing::new_headless_app();
  ASSERT_NE(app, nullptr);
  auto first = build_app_state(settings::AppSettings{}, nullptr, {});
  auto second = build_app_state(settings::AppSettings{}, nullptr, {});
  EXPECT_TRUE(register_app_state(*app, first));
  EXPECT_FALSE(register_app_state(*app, second));
  EXPECT_EQ(app->state<AppState>(), first);
  auto read = read_app_state();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, first);
  auto core = read_app_state_core();
  ASSERT_TRUE(core.has_value());
  EXPECT_EQ(*core, first->core);
}

}  // namespace
}  // namespace quillet::state
