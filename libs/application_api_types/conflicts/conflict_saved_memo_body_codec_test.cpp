// The saved memo bodies of a conflict resolution result and their body commit proofs, read from JSON values.
#include <gtest/gtest.h>

#include <vector>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

using SavedBodies = std::vector<ConflictSavedMemoBody>;

constexpr const char* kProofObject =
    R"({"version":1,"text_layer":"source","revision":"r1","content_digest":"d","byte_count":12})";

TEST(ConflictSavedMemoBodyCodec, ObjectAndArrayFormsDecodeAlike) {
  const SavedBodies expected{ConflictSavedMemoBody{"m1", BodyCommitProof{1, TextLayer::Source, "r1", "d", 12}}};
  for (const std::string& input : {
           core::concat({R"([{"memo_id":"m1","body_commit_proof":)", kProofObject, "}]"}),
           core::concat({R"([["m1",)", kProofObject, "]]"}),
           std::string(R"([["m1",[1,"source","r1","d",12]]])"),
           std::string(R"([{"memo_id":"m1","body_commit_proof":[1,"source","r1","d",12]}])"),
       }) {
    SCOPED_TRACE(input);
    EXPECT_EQ(test_support::decode_case<SavedBodies>(input), expected);
  }
  EXPECT_TRUE(test_support::decode_case<SavedBodies>("[]").empty());
  // Neither decoder judges the proof: any version, digest and size decode.
  EXPECT_EQ(test_support::decode_case<BodyCommitProof>(
                R"([4294967295,"processed","r","",18446744073709551615])"),
            (BodyCommitProof{4294967295U, TextLayer::Processed, "r", "", 18446744073709551615ULL}));
}

TEST(ConflictSavedMemoBodyCodec, Refusals) {
  test_support::expect_refusals<SavedBodies>({
      {"null", "invalid type: null, expected a sequence", "."},
      {R"({"memo_id":"m"})", "invalid type: map, expected a sequence", "."},
      {R"(["m"])", "invalid type: string \"m\", expected struct ConflictSavedMemoBody", "[0]"},
      {R"([["m"]])", "invalid length 1, expected struct ConflictSavedMemoBody with 2 elements", "[0]"},
      {R"([["m",[1,"source","r","d",1],3]])", "invalid length 3, expected fewer elements in array", "[0]"},
      {R"([{"memo_id":5,"body_commit_proof":[1,"source","r","d",1]}])",
       "invalid type: integer `5`, expected a string", "[0].memo_id"},
      // The first bad element is the one reported.
      {R"([["m",[1,"source","r","d",1]],["m",[1,"draft","r","d",1]],"x"])",
       "unknown variant `draft`, expected `source` or `processed`", "[1][1][1]"},
  });
  test_support::expect_refusals<BodyCommitProof>({
      {R"({"version":1,"text_layer":"source","revision":"r","content_digest":"d"})", "missing field `byte_count`",
       "."},
      {R"({"version":1,"text_layer":"source","revision":"r","content_digest":"d","byte_count":1,"memo_id":"m"})",
       "unknown field `memo_id`, expected one of `version`, `text_layer`, `revision`, `content_digest`, "
       "`byte_count`",
       "memo_id"},
      {R"([1,"source","r","d",-1])", "invalid value: integer `-1`, expected u64", "[4]"},
      {R"([4294967296,"source","r","d",1])", "invalid value: integer `4294967296`, expected u32", "[0]"},
      {R"([1.0,"source","r","d",1])", "invalid type: floating point `1.0`, expected u32", "[0]"},
      {R"([1,"source","r","d"])", "invalid length 4, expected struct BodyCommitProof with 5 elements", "."},
      {R"([1,"source","r","d",1,2])", "invalid length 6, expected fewer elements in array", "."},
      {R"("proof")", "invalid type: string \"proof\", expected struct BodyCommitProof", "."},
  });
  test_support::expect_refusals<BodyPreservationProof>({
      {"true", "invalid type: boolean `true`, expected struct BodyPreservationProof", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
