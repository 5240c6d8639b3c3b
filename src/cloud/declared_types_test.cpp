// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "cloud/cloud_model_config.h"
#include "core/testing/codec_check.h"

namespace quillet::cloud {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  testing::expect_names_round_trip<CloudModelKind>();
  testing::expect_names_round_trip<CloudProvider>();
  testing::expect_round_trip(LlmUsage{});
  testing::expect_round_trip(ApplicationBackend{});
  testing::expect_round_trip(CodexBackend{});
  testing::expect_round_trip(ClaudeCodeBackend{});
  testing::expect_round_trip(PiBackend{});
  testing::expect_round_trip(AgentExecutionBackend{});
  testing::expect_round_trip(HarnessRouting{});
  testing::expect_round_trip(CloudModelConfig{});
}

}  // namespace
}  // namespace quillet::cloud
