// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "cloud/cloud_model_config.h"
#include "core/test_support/codec_check.h"

namespace quillet::cloud {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<CloudModelKind>();
  quillet::test_support::expect_names_round_trip<CloudProvider>();
  quillet::test_support::expect_round_trip(LlmUsage{});
  quillet::test_support::expect_round_trip(ApplicationBackend{});
  quillet::test_support::expect_round_trip(CodexBackend{});
  quillet::test_support::expect_round_trip(ClaudeCodeBackend{});
  quillet::test_support::expect_round_trip(PiBackend{});
  quillet::test_support::expect_round_trip(AgentExecutionBackend{});
  quillet::test_support::expect_round_trip(HarnessRouting{});
  quillet::test_support::expect_round_trip(CloudModelConfig{});
}

}  // namespace
}  // namespace quillet::cloud
