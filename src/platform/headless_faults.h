// Failures that tests make the headless services report.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"

namespace quillet::platform {

// The requests of the headless services that a test can make fail.
enum class HeadlessOp {
  BuildWindow,          // target: the window's label
  WindowShow,           // target: the window's label
  WindowUnminimize,     // target: the window's label
  WindowSetFocus,       // target: the window's label
  NewMenuItem,          // target: the item's id
  MenuItemSetText,      // target: the item's id
  MenuItemSetEnabled,   // target: the item's id
  SetMenu,              //
  BuildTray,            // target: the tray's id
  TraySetTitle,         // target: the tray's id
  TraySetIcon,          // target: the tray's id
  PrimaryMonitor,       //
  SetActivationPolicy,  //
  Emit,                 // target: the event name
  NotificationSetApplication,
  NotificationSetClickHandler,
  NotificationPost,
  WindowRoundedStyle,  // target: the window's label
};

// A thread-safe table of injected failures. A failure stays until it is cleared.
class HeadlessFaults {
 public:
  // Makes `op` fail with `message`: for the one `target` given, or for every target when it is empty.
  void set(HeadlessOp op, std::string message, std::string target = {}) {
    std::lock_guard guard(mutex_);
    faults_[{op, std::move(target)}] = std::move(message);
  }

  void clear(HeadlessOp op, std::string target = {}) {
    std::lock_guard guard(mutex_);
    faults_.erase({op, std::move(target)});
  }

  // The injected failure of `op` for `target` (a failure set for that target first, then one set for every
  // target), or success.
  core::Result<void> check(HeadlessOp op, std::string_view target = {}) const {
    std::lock_guard guard(mutex_);
    for (const auto& key : {std::pair{op, std::string(target)}, std::pair{op, std::string()}}) {
      if (auto found = faults_.find(key); found != faults_.end()) return core::fail(found->second);
    }
    return {};
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<HeadlessOp, std::string>, std::string> faults_;
};

}  // namespace quillet::platform
