// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "cloud/cloud_model_config.h"
#include "core/testing/codec_check.h"

namespace quillet::cloud {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::testing::expect_names_round_trip<CloudModelKind>();
  quillet::testing::expect_names_round_trip<CloudProvider>();
  quillet::testing::expect_round_trip(LlmUsage{});
  quillet::testing::expect_round_trip(ApplicationBackend{});
  quillet::testing::expect_round_trip(CodexBackend{});
  quillet::testing::expect_round_trip(ClaudeCodeBackend{});
  quillet::testing::expect_round_trip(PiBackend{});
  quillet::testing::expect_round_trip(AgentExecutionBackend{});
  quillet::testing::expect_round_trip(HarnessRouting{});
  quillet::testing::expect_round_trip(CloudModelConfig{});
}

}  // namespace
}  // namespace quillet::cloud
