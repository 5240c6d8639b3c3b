#include "platform/notifications_headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uuid.h"
#include "platform/shell_headless.h"

namespace quillet::platform {
namespace {

TEST(HeadlessNotifications, KeepsPostsAndHandsTheirDataToTheClickHandler) {
  HeadlessNotifications service;
  ASSERT_TRUE(service.set_application("com.quillet"));
  EXPECT_EQ(service.applications(), std::vector<std::string>{"com.quillet"});

  const Notification ready{"Transcription ready", "Meeting notes", R"({"kind":"memo"})"};
  auto first = service.post(ready);
  auto second = service.post(ready);
  ASSERT_TRUE(first && second);
  // Each post is its own notification with a fresh canonical UUID.
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(core::Uuid::parse_canonical(*first));
  EXPECT_EQ(service.delivered().size(), 2u);

  // A click before a handler exists does nothing, but the notification was there.
  EXPECT_TRUE(service.click(*first));

  std::vector<DeliveredNotification> clicked;
  ASSERT_TRUE(service.set_click_handler([&](const DeliveredNotification& n) {
    clicked.push_back(n);
    service.remove(n.id);  // the handler may call back into the service
  }));
  EXPECT_TRUE(service.has_click_handler());
  EXPECT_TRUE(service.click(*second));
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], (DeliveredNotification{*second, ready}));

  // A removed notification can no longer be clicked; the record of posts keeps it.
  EXPECT_FALSE(service.click(*second));
  EXPECT_FALSE(service.click("unknown"));
  EXPECT_EQ(service.delivered(), std::vector<DeliveredNotification>{(DeliveredNotification{*first, ready})});
  EXPECT_EQ(service.posted().size(), 2u);
}

TEST(HeadlessNotifications, FailuresComeFromTheShellsFaultTable) {
  auto app = HeadlessApp::create(AppConfig{});
  ASSERT_TRUE(app);
  (*app)->faults().set(HeadlessOp::NotificationSetApplication, "not a bundle");
  (*app)->faults().set(HeadlessOp::NotificationPost, "no notification daemon");
  NotificationService& service = (*app)->notifications();

  auto registered = service.set_application("com.quillet");
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error().message(), "not a bundle");
  EXPECT_FALSE(service.post(Notification{"t", "b", std::nullopt}));
  EXPECT_TRUE(service.set_click_handler({}));
  EXPECT_TRUE((*app)->headless_notifications().posted().empty());
}

}  // namespace
}  // namespace quillet::platform
