// The notification service without a desktop: it keeps what it is asked, and tests click its notifications.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless_faults.h"
#include "platform/notifications.h"

namespace quillet::platform {

class HeadlessNotifications final : public NotificationService {
 public:
  // `faults` is shared with the headless shell that owns the service; a service of its own by default.
  explicit HeadlessNotifications(std::shared_ptr<HeadlessFaults> faults = std::make_shared<HeadlessFaults>());

  core::Result<void> set_application(std::string_view identifier) override;
  core::Result<void> set_click_handler(NotificationClickHandler handler) override;
  core::Result<std::string> post(Notification notification) override;
  void remove(std::string_view id) override;

  // --- What was asked ---

  // The identifiers given to set_application, in order.
  std::vector<std::string> applications() const;
  bool has_click_handler() const;
  // Every notification posted, in order, removed ones included.
  std::vector<DeliveredNotification> posted() const;
  // The notifications still held (posted and not removed), in order.
  std::vector<DeliveredNotification> delivered() const;

  // --- Driving ---

  // The user clicks the held notification `id`: the click handler runs on the calling thread. False when no
  // such notification is held; true otherwise, also when no handler is installed (the click then does nothing).
  bool click(std::string_view id);

  HeadlessFaults& faults() { return *faults_; }

 private:
  struct Entry {
    DeliveredNotification notification;
    bool removed = false;
  };

  std::shared_ptr<HeadlessFaults> faults_;
  mutable std::mutex mutex_;
  std::vector<std::string> applications_;
  NotificationClickHandler click_handler_;
  std::vector<Entry> entries_;
};

}  // namespace quillet::platform
