// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "queue_manager/manager.h"

namespace quillet::queue_manager {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_round_trip(ObservedTask{});
}

}  // namespace
}  // namespace quillet::queue_manager
