// Test support of the relay tests: a headless application with the main and renderer windows, a port over it
// whose readiness and clock the test sets, and a scripted fake renderer page that records every event the relays
// send it and answers as its script says.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shell_headless.h"
#include "renderer_relay/relays.h"

namespace quillet::renderer_relay::test_support {

struct HeardEvent {
  std::string name;
  std::string payload;
  bool operator==(const HeardEvent&) const = default;
};

// The error text of a refused command, or "answered: <result>" for one that was not refused.
inline std::string refusal_of(const CommandAnswer& answer) {
  return answer ? "answered: " + *answer : answer.error();
}

// The main window's result channel of Markdown parses: every message it receives.
class ResultInbox {
 public:
  ResultChannel channel() {
    return [this](std::string message) -> core::Result<void> {
      std::lock_guard guard(mutex_);
      messages_.push_back(std::move(message));
      return {};
    };
  }
  std::vector<std::string> taken() const {
    std::lock_guard guard(mutex_);
    return messages_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

class RelayBench {
 public:
  explicit RelayBench(RelayTiming timing = {std::chrono::milliseconds(5'000), std::chrono::milliseconds(1)}) {
    app_ = *platform::HeadlessApp::create(platform::AppConfig{});
    (void)app_->build_window(platform::WindowOptions{.label = std::string(kMainWindow)});
    (void)app_->build_window(platform::WindowOptions{.label = std::string(kRendererWindow)});
    RendererPort port{
        .renderer_app = [this]() -> std::shared_ptr<platform::App> {
          if (!renderer_registered_ || !app_->get_window(kRendererWindow)) return nullptr;
          return app_;
        },
        .is_ready = [this] { return ready_.load(); },
        .wall_clock = [this] { return std::chrono::system_clock::time_point(wall_clock_.load()); },
    };
    relays_ = std::make_unique<RendererRelays>(std::move(port), timing);
    relays_->set_listener([this](std::string_view name, std::string_view payload) {
      std::function<void(const HeardEvent&)> script;
      HeardEvent event{std::string(name), std::string(payload)};
      {
        std::lock_guard guard(mutex_);
        heard_.push_back(event);
        script = script_;
      }
      if (script) script(event);
    });
  }

  ~RelayBench() { relays_.reset(); }

  RendererRelays& relays() { return *relays_; }
  platform::HeadlessApp& app() { return *app_; }

  void set_ready(bool ready) { ready_ = ready; }
  void set_renderer_registered(bool registered) { renderer_registered_ = registered; }
  void set_wall_clock(std::chrono::system_clock::duration since_epoch) { wall_clock_ = since_epoch; }
  // What the fake renderer page does with each event it hears, on the thread that sent it.
  void set_script(std::function<void(const HeardEvent&)> script) {
    std::lock_guard guard(mutex_);
    script_ = std::move(script);
  }

  std::vector<HeardEvent> heard() const {
    std::lock_guard guard(mutex_);
    return heard_;
  }
  std::vector<std::string> heard_names() const {
    std::vector<std::string> names;
    for (const HeardEvent& event : heard()) names.push_back(event.name);
    return names;
  }

  // Waits (yielding, never sleeping) until `condition` holds.
  static void wait_until(const std::function<bool()>& condition) {
    while (!condition()) std::this_thread::yield();
  }

  // The renderer page answering through `command` as the renderer window.
  CommandAnswer answer(CommandAnswer (RendererRelays::*command)(FrontEndCall), std::string_view arguments) {
    return (relays_.get()->*command)(FrontEndCall{kRendererWindow, arguments});
  }

 private:
  std::shared_ptr<platform::HeadlessApp> app_;
  std::unique_ptr<RendererRelays> relays_;
  std::atomic<bool> ready_ = true;
  std::atomic<bool> renderer_registered_ = true;
  std::atomic<std::chrono::system_clock::duration> wall_clock_{std::chrono::milliseconds(1'700'000'000'123)};
  mutable std::mutex mutex_;
  std::vector<HeardEvent> heard_;
  std::function<void(const HeardEvent&)> script_;
};

}  // namespace quillet::renderer_relay::test_support
