// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/testing/codec_check.h"
#include "settings/app_settings.h"
#include "settings/processing_config.h"

namespace quillet::settings {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::testing::expect_names_round_trip<VoiceVariant>();
  quillet::testing::expect_round_trip(AppSettings{});
  quillet::testing::expect_round_trip(ProcessingConfig{});
}

}  // namespace
}  // namespace quillet::settings
