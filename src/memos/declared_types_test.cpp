// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "core/test_support/codec_check.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::memos {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<CommentAuthor>();
  quillet::test_support::expect_round_trip(CommentMessage{});
}

}  // namespace
}  // namespace quillet::memos
