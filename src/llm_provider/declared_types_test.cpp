// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/testing/codec_check.h"
#include "llm_provider/helper_protocol.h"

namespace quillet::llm_provider {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::testing::expect_names_round_trip<PromptCacheFamily>();
  quillet::testing::expect_round_trip(PromptCacheHint{});
  quillet::testing::expect_round_trip(CachedAgentPayload{});
  quillet::testing::expect_round_trip(PrefixPreparation{});
}

}  // namespace
}  // namespace quillet::llm_provider
