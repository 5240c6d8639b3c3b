// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "application_api/operation_receipts.h"
#include "application_api/processing/pipeline_status.h"
#include "application_api/recovery/retained_drafts.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_round_trip(Cursor{});
  quillet::test_support::expect_names_round_trip<PipelineApplication>();
  quillet::test_support::expect_names_round_trip<PipelineCompletionStatus>();
  quillet::test_support::expect_round_trip(
      ReceiptRecord{Receipt{"c", "d", nlohmann::json::array({1, "x"})}, std::nullopt, "n", Evidence{true, {"a"}, {"b"}}});
}

}  // namespace
}  // namespace quillet::application_api
