// System notifications: post a notification that the desktop shows, and learn when the user clicks one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::platform {

struct Notification {
  std::string title{};
  std::string body{};
  // Data of the program's own, handed back unchanged when the notification is clicked; none for none.
  std::optional<std::string> data{};

  friend bool operator==(const Notification&, const Notification&) = default;
};

// A notification the desktop holds, with the identifier it got when posted.
struct DeliveredNotification {
  std::string id{};
  Notification notification{};

  friend bool operator==(const DeliveredNotification&, const DeliveredNotification&) = default;
};

// Called on the main thread when the user clicks a delivered notification.
using NotificationClickHandler = std::function<void(const DeliveredNotification& clicked)>;

// Thread use: any method from any thread; the click handler is never called while the service holds a lock.
class NotificationService {
 public:
  virtual ~NotificationService() = default;

  // Tells the desktop which application the notifications belong to (its bundle identifier), so that a click
  // brings this application forward.
  virtual core::Result<void> set_application(std::string_view identifier) = 0;

  // Installs the handler of clicks, in place of the one installed before.
  virtual core::Result<void> set_click_handler(NotificationClickHandler handler) = 0;

  // Posts a notification, without sound and without action buttons. Returns its identifier, a new random UUID
  // in lower-case hyphenated form; two posts of the same notification are two notifications.
  virtual core::Result<std::string> post(Notification notification) = 0;

  // Takes a delivered notification away from the desktop's list; an unknown identifier is ignored.
  virtual void remove(std::string_view id) = 0;
};

}  // namespace quillet::platform
