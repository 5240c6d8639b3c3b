// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "documents/codec/document.h"
#include "documents/conflicts/editing_conflicts.h"
#include "documents/conflicts/previous_versions.h"
#include "documents/projection/notifications.h"
#include "documents/review/conflict_review.h"
#include "documents/shared_folders/registry.h"

namespace quillet::documents {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_round_trip(Document{});
  quillet::test_support::expect_round_trip(SharedFolder{});
  quillet::test_support::expect_round_trip(SharedFolderLink{});
  quillet::test_support::expect_round_trip(Registry{});
  quillet::test_support::expect_round_trip(RetainedDraftMetadata{});
  quillet::test_support::expect_round_trip(PreviousIdentity{});
  quillet::test_support::expect_round_trip(ConflictAttachment{});
  quillet::test_support::expect_round_trip(NotificationEntry{});
  quillet::test_support::expect_round_trip(
      NotificationEntry{"n1", "m1", "p1", "r1", "2025-03-04", "2025-03-01T08:00:00+00:00", "v", "f", "e", "d"});
}

}  // namespace
}  // namespace quillet::documents
