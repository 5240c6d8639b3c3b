#include "application_api_types/notifications/notification_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"

namespace quillet::application_api_types {
namespace {

TEST(NotificationOperations, FourDescriptorsReadsFirst) {
  const std::vector<OperationDescriptor> ops = build_notification_operations();
  const auto none = MemoCitationEffect::None;
  const auto item = ResourceKind::Notification;
  test_support::expect_descriptor_cases(
      ops, {
               {"notifications.get", "notification", Effect::Read, ResultKind::Notification, item, none, false, false,
                0, "NotificationGetRequest", "NotificationSnapshot"},
               {"notifications.list", "notification", Effect::Read, ResultKind::NotificationPage, item, none, false,
                false, 0, "NotificationListRequest", "NotificationPage"},
               {"notifications.mark_read", "notification", Effect::Write, ResultKind::NotificationMutation, item, none,
                true, true, 1, "NotificationMutationRequest", "NotificationMutationResult"},
               {"notifications.dismiss", "notification", Effect::Write, ResultKind::NotificationMutation, item, none,
                true, true, 1, "NotificationMutationRequest", "NotificationMutationResult"},
           });
  const std::size_t lengths[] = {201, 148, 77, 194};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].id);
    EXPECT_EQ(ops[i].description.size(), lengths[i]);
    EXPECT_EQ(ops[i].guidance.domain, "resources");
    EXPECT_EQ(ops[i].guidance.use_when, ops[i].description);
  }
  EXPECT_EQ(ops[2].cli_command, "qlt notifications mark-read");
  EXPECT_EQ(ops[2].tool_name, "notifications_mark_read");
  EXPECT_EQ(ops[2].guidance.related_operations, (std::vector<std::string>{"notifications.list", "notifications.get"}));
  EXPECT_TRUE(ops[3].guidance.related_operations.empty());
  // The two writes share schemas and preconditions; the precondition pairs each item's id with its revision.
  EXPECT_EQ(ops[2].input_schema, ops[3].input_schema);
  EXPECT_EQ(ops[2].output_schema, ops[3].output_schema);
  EXPECT_EQ(ops[2].preconditions, ops[3].preconditions);
  EXPECT_EQ(ops[3].preconditions[0].id_path, "/items/*/notification_id");
  EXPECT_EQ(ops[3].preconditions[0].revision_path, "/items/*/expected_revision");
  EXPECT_EQ(ops[3].preconditions[0].owner_path, std::nullopt);
}

}  // namespace
}  // namespace quillet::application_api_types
