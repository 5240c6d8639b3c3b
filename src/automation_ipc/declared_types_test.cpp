// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "automation_ipc/endpoint.h"
#include "core/test_support/codec_check.h"

namespace quillet::automation_ipc {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_round_trip(Endpoint{});
}

}  // namespace
}  // namespace quillet::automation_ipc
