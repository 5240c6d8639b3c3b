// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "application_api/operation_receipts.h"
#include "application_api/processing/pipeline_status.h"
#include "application_api/reads/document_read_metadata.h"
#include "application_api/recovery/retained_drafts.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_round_trip(Cursor{});
  quillet::test_support::expect_names_round_trip<PipelineApplication>();
  quillet::test_support::expect_names_round_trip<PipelineCompletionStatus>();
  quillet::test_support::expect_names_round_trip<reads::SelectionSource>();
  application_api_types::MemoSnapshot memo;
  memo.memo_id = "m";
  memo.revision = "doc:1";
  memo.expires_at = "2024-05-04T10:00:00+00:00";
  memo.tag_ids = {"t"};
  quillet::test_support::expect_round_trip(reads::ReadMetadata{memo, reads::SelectionSource::Processed, 7, "d"});
  quillet::test_support::expect_round_trip(
      ReceiptRecord{Receipt{"c", "d", nlohmann::json::array({1, "x"})}, std::nullopt, "n", Evidence{true, {"a"}, {"b"}}});
}

}  // namespace
}  // namespace quillet::application_api
