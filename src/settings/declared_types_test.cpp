// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "settings/app_settings.h"
#include "settings/processing_config.h"

namespace quillet::settings {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<VoiceVariant>();
  quillet::test_support::expect_round_trip(AppSettings{});
  quillet::test_support::expect_round_trip(ProcessingConfig{});
}

}  // namespace
}  // namespace quillet::settings
