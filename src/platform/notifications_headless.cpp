#include "platform/notifications_headless.h"

#include <algorithm>
#include <utility>

#include "core/uuid.h"

namespace quillet::platform {

HeadlessNotifications::HeadlessNotifications(std::shared_ptr<HeadlessFaults> faults) : faults_(std::move(faults)) {}

core::Result<void> HeadlessNotifications::set_application(std::string_view identifier) {
  QUILLET_TRY(faults_->check(HeadlessOp::NotificationSetApplication, identifier));
  std::lock_guard guard(mutex_);
  applications_.emplace_back(identifier);
  return {};
}

core::Result<void> HeadlessNotifications::set_click_handler(NotificationClickHandler handler) {
  QUILLET_TRY(faults_->check(HeadlessOp::NotificationSetClickHandler));
  std::lock_guard guard(mutex_);
  click_handler_ = std::move(handler);
  return {};
}

core::Result<std::string> HeadlessNotifications::post(Notification notification) {
  QUILLET_TRY(faults_->check(HeadlessOp::NotificationPost));
  auto id = QUILLET_TRY(core::Uuid::new_v4()).to_string();
  std::lock_guard guard(mutex_);
  entries_.push_back(Entry{DeliveredNotification{id, std::move(notification)}, false});
  return id;
}

void HeadlessNotifications::remove(std::string_view id) {
  std::lock_guard guard(mutex_);
  for (auto& entry : entries_) {
    if (entry.notification.id == id) entry.removed = true;
  }
}

std::vector<std::string> HeadlessNotifications::applications() const {
  std::lock_guard guard(mutex_);
  return applications_;
}

bool HeadlessNotifications::has_click_handler() const {
  std::lock_guard guard(mutex_);
  return static_cast<bool>(click_handler_);
}

std::vector<DeliveredNotification> HeadlessNotifications::posted() const {
  std::lock_guard guard(mutex_);
  std::vector<DeliveredNotification> out;
  for (const auto& entry : entries_) out.push_back(entry.notification);
  return out;
}

std::vector<DeliveredNotification> HeadlessNotifications::delivered() const {
  std::lock_guard guard(mutex_);
  std::vector<DeliveredNotification> out;
  for (const auto& entry : entries_) {
    if (!entry.removed) out.push_back(entry.notification);
  }
  return out;
}

bool HeadlessNotifications::click(std::string_view id) {
  DeliveredNotification clicked;
  NotificationClickHandler handler;
  {
    std::lock_guard guard(mutex_);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return !e.removed && e.notification.id == id; });
    if (found == entries_.end()) return false;
    clicked = found->notification;
    handler = click_handler_;
  }
  if (handler) handler(clicked);
  return true;
}

}  // namespace quillet::platform
