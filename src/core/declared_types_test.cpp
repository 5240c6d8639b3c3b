// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/test_support/codec_check.h"

namespace quillet::core {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<ErrorCode>();
  quillet::test_support::expect_round_trip(ApiError{});
}

}  // namespace
}  // namespace quillet::core
