// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "panel_notifications/inbox_types.h"

namespace quillet::panel_notifications {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<NotificationKind>();
  quillet::test_support::expect_names_round_trip<InboxOwnerLifecycle>();
  quillet::test_support::expect_round_trip(NotificationMutationResult{"op", {"a"}, {"m"}, "committed"});
  quillet::test_support::expect_round_trip(
      NotificationListRequest{NotificationKind::Agent, "m", true, core::json::Size{7}, "c"});
  quillet::test_support::expect_round_trip(NotificationCursor{"q", "s", 3});
  quillet::test_support::expect_round_trip(ReviewDraftCursor{"t", "m"});
  const NotificationSnapshot snapshot{"n",   "r",  NotificationKind::Reminder, "m",  "p",
                                      "rep", "d",  "t",                        true, "title",
                                      application_api_types::Lifecycle::Draft, "src", "e"};
  quillet::test_support::expect_round_trip(snapshot);
  quillet::test_support::expect_round_trip(NotificationPage{{snapshot}, "next"});
}

}  // namespace
}  // namespace quillet::panel_notifications
