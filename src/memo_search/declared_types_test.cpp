// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "memo_search/memo_search.h"

namespace quillet::memo_search {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  test_support::expect_names_round_trip<MemoKindFilter>();
}

}  // namespace
}  // namespace quillet::memo_search
