// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "llm_provider/helper_protocol.h"

namespace quillet::llm_provider {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<PromptCacheFamily>();
  quillet::test_support::expect_round_trip(PromptCacheHint{});
  quillet::test_support::expect_round_trip(CachedAgentPayload{});
  quillet::test_support::expect_round_trip(PrefixPreparation{});
}

}  // namespace
}  // namespace quillet::llm_provider
