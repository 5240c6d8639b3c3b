#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/body_proofs.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_canonical_texts;
using test_support::expect_value_and_content_refusals;

const std::string kSavedProofText =
    R"({"version":1,"text_layer":"source","revision":"r2","content_digest":"sha256:ab","byte_count":0})";

TEST(BodyCommitProof, ReadsBothFormsAndWritesEveryKey) {
  expect_canonical_texts<BodyCommitProof>({
      {kSavedProofText, kSavedProofText},
      {R"([1,"source","r2","sha256:ab",0])", kSavedProofText},
      {R"({"byte_count":18446744073709551615,"content_digest":"d","revision":"r","text_layer":"processed",)"
       R"("version":4294967295})",
       R"({"version":4294967295,"text_layer":"processed","revision":"r","content_digest":"d",)"
       R"("byte_count":18446744073709551615})"},
  });
  expect_canonical_texts<ConflictSavedMemoBody>({
      {R"({"body_commit_proof":)" + kSavedProofText + R"(,"memo_id":"m1"})",
       R"({"memo_id":"m1","body_commit_proof":)" + kSavedProofText + "}"},
      {R"(["m1",[1,"source","r2","sha256:ab",0]])", R"({"memo_id":"m1","body_commit_proof":)" + kSavedProofText + "}"},
  });
}

TEST(BodyCommitProof, RefusesWhatTheProofDoesNotHold) {
  const std::string proof_keys =
      "expected one of `version`, `text_layer`, `revision`, `content_digest`, `byte_count`";
  expect_value_and_content_refusals<BodyCommitProof>({
      {R"({"byte_count":0,"content_digest":"d","memo_id":"m","revision":"r","text_layer":"source","version":1})",
       "unknown field `memo_id`, " + proof_keys, "memo_id"},
      {R"({"content_digest":"d","revision":"r","version":1})", "missing field `text_layer`", "."},
      {R"({"byte_count":0,"content_digest":"d","revision":"r","text_layer":"source","version":4294967296})",
       "invalid value: integer `4294967296`, expected u32", "version"},
      {R"({"byte_count":0,"content_digest":"d","revision":"r","text_layer":"source","version":-1})",
       "invalid value: integer `-1`, expected u32", "version"},
      {R"([1,"source","r2","d"])", "invalid length 4, expected struct BodyCommitProof with 5 elements", "."},
      {R"("proof")", R"(invalid type: string "proof", expected struct BodyCommitProof)", "."},
  });
  expect_value_and_content_refusals<ConflictSavedMemoBody>({
      {R"({"body_commit_proof":null,"memo_id":"m1"})", "invalid type: null, expected struct BodyCommitProof",
       "body_commit_proof"},
      {R"({"body_commit_proof":)" + kSavedProofText + "}", "missing field `memo_id`", "."},
      {R"({"memo_id":"m1","note":1})", "unknown field `note`, expected `memo_id` or `body_commit_proof`", "note"},
      {R"(["m1"])", "invalid length 1, expected struct ConflictSavedMemoBody with 2 elements", "."},
  });
  test_support::expect_refusals<BodyCommitProof>(
      {{R"([1,"source","r2","d",0,1])", "invalid length 6, expected fewer elements in array", "."}});
}

// The compact text keeps declaration order where the value sorts its keys.
TEST(BodyCommitProof, CompactListTextKeepsDeclarationOrder) {
  const std::vector<ConflictSavedMemoBody> bodies = {
      {"m\"1", BodyCommitProof{1, TextLayer::Source, "r2", "sha256:ab", json::Size{7}}}};
  EXPECT_EQ(json::to_text(bodies),
            R"([{"memo_id":"m\"1","body_commit_proof":{"version":1,"text_layer":"source","revision":"r2",)"
            R"("content_digest":"sha256:ab","byte_count":7}}])");
  EXPECT_EQ(json::to_value(bodies).dump(),
            R"([{"body_commit_proof":{"byte_count":7,"content_digest":"sha256:ab","revision":"r2",)"
            R"("text_layer":"source","version":1},"memo_id":"m\"1"}])");
}

}  // namespace
}  // namespace quillet::application_api_types
