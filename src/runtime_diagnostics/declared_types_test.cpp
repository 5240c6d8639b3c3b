// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "runtime_diagnostics/diagnostics_store.h"
#include "runtime_diagnostics/memory_sample.h"

namespace quillet::runtime_diagnostics {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<MemorySampleKind>();
  quillet::test_support::expect_names_round_trip<MemorySamplePhase>();
  quillet::test_support::expect_round_trip(ModelMemorySample{});
  quillet::test_support::expect_round_trip(ModelMemoryEntry{});
  quillet::test_support::expect_round_trip(SyncErrorEntry{});
  quillet::test_support::expect_round_trip(WarningEntry{});
}

}  // namespace
}  // namespace quillet::runtime_diagnostics
