// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "audio/capture_record.h"
#include "core/test_support/codec_check.h"

namespace quillet::audio {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<CaptureFailure>();
  quillet::test_support::expect_round_trip(CaptureRecord{});
}

}  // namespace
}  // namespace quillet::audio
