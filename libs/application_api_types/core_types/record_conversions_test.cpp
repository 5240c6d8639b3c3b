#include "application_api_types/core_types/record_conversions.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

using test_support::decode_case;

TEST(RecordConversions, LinkEndpointDropsTheRevision) {
  const auto whole = decode_case<LinkEndpointPrecondition>(R"({"memo_id":"m","expected_revision":"r"})");
  EXPECT_EQ(link_endpoint(whole), (LinkEndpoint{"m", std::nullopt}));
  EXPECT_EQ(link_endpoint({"m", "s", "r"}), (LinkEndpoint{"m", "s"}));
  // A present but empty selection stays present.
  EXPECT_EQ(link_endpoint({"m", "", "r"}), (LinkEndpoint{"m", ""}));
  EXPECT_EQ(link_endpoint({"m", "s", "r1"}), link_endpoint({"m", "s", "r2"}));
}

TEST(RecordConversions, MemoPreconditionOfEachSourceForm) {
  const auto memo =
      decode_case<PresselSource>(R"({"memo_id":"m","expected_revision":"r","text_layer":"processed",)"
                                 R"("editor_snapshot":{"editor_session_id":"e","expected_draft_revision":"d"}})");
  EXPECT_EQ(memo_precondition(memo), (MemoPrecondition{"m", "r"}));

  const auto provided =
      decode_case<PresselSource>(R"({"markdown":"# A","memo_context":{"memo_id":"m","expected_revision":"r"}})");
  ASSERT_EQ(provided.index(), 1u);
  EXPECT_EQ(std::get<ProvidedExportSource>(provided).title, "");
  EXPECT_EQ(memo_precondition(provided), (MemoPrecondition{"m", "r"}));
  EXPECT_EQ(memo_precondition(decode_case<PresselSource>(R"({"markdown":"# A","title":"T"})")), std::nullopt);

  test_support::expect_refusals<PresselSource>({
      {R"({"memo_id":"m"})", "data did not match any variant of untagged enum PresselSource", "."},
  });
  test_support::expect_refusals<LinkEndpointPrecondition>({
      {R"({"memo_id":"m","expected_revision":"r","x":1})",
       "unknown field `x`, expected one of `memo_id`, `selection_id`, `expected_revision`", "x"},
  });
  quillet::test_support::expect_round_trip(LinkEndpointPrecondition{"m", "s", "r"});
  quillet::test_support::expect_round_trip(ProvidedExportSource{"# A", "T", MemoPrecondition{"m", "r"}});
  quillet::test_support::expect_round_trip(PresselSource(ProvidedExportSource{"# A", "T", std::nullopt}));
}

}  // namespace
}  // namespace quillet::application_api_types
