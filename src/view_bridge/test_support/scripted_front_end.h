// A front end that tests script: it records every request event and runs the test's script for it, which
// answers (now, later, wrongly or not at all) through the bridges' answer functions. The fixture gives each test
// a headless application as the stored handle and forgets the windows the test bound when it ends.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "platform/shell_headless.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/front_end.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge::test_support {

struct RequestEvent {
  std::string name;
  nlohmann::json payload;
};

class ScriptedFrontEnd final : public InProcessFrontEnd {
 public:
  using Script = std::function<void(const RequestEvent&)>;

  void set_script(Script script) {
    std::lock_guard guard(mutex_);
    script_ = std::move(script);
  }

  std::vector<RequestEvent> events() const {
    std::lock_guard guard(mutex_);
    return events_;
  }

  void on_request_event(std::string_view name, std::string_view payload_json) override {
    RequestEvent event{std::string(name), core::json::parse(payload_json).value_or(nullptr)};
    Script script;
    {
      std::lock_guard guard(mutex_);
      events_.push_back(event);
      script = script_;
    }
    if (script) script(event);
  }

 private:
  mutable std::mutex mutex_;
  Script script_;
  std::vector<RequestEvent> events_;
};

// The acknowledgement of the view `view_id` to `event`, with `outcome`.
inline nlohmann::json ack_for(const RequestEvent& event, std::string_view view_id, nlohmann::json outcome) {
  return {{"requestId", event.payload.at("requestId")}, {"viewId", view_id}, {"outcome", std::move(outcome)}};
}

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = platform::HeadlessApp::create(platform::AppConfig{});
    ASSERT_TRUE(created);
    app_ = *created;
    set_global_app_handle(app_);
    front_end_ = std::make_shared<ScriptedFrontEnd>();
    attachment_ = std::make_unique<FrontEndAttachment>(front_end_);
  }

  void TearDown() override {
    attachment_.reset();
    for (const auto& label : labels_) handle_window_destroyed(label);
    set_global_app_handle(nullptr);
  }

  // Binds the window `label` to the view `view_id` (a heartbeat) and forgets it when the test ends.
  void bind(const std::string& label, const std::string& view_id) {
    labels_.push_back(label);
    report_view_heartbeat(label, view_id);
  }
  // Registers the window `label` without a view yet.
  void register_loading(const std::string& label) {
    labels_.push_back(label);
    report_view_heartbeat(label, "pending");
    report_view_detached(label, "pending");
  }

  std::shared_ptr<platform::HeadlessApp> app_;
  std::shared_ptr<ScriptedFrontEnd> front_end_;
  std::unique_ptr<FrontEndAttachment> attachment_;
  std::vector<std::string> labels_;
};

}  // namespace quillet::view_bridge::test_support
