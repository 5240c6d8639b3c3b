// The JSON forms of the exact edit exchange (request, replacements, commit proof, result) and of the body
// preservation proof: canonical text of accepted inputs and refusals with exact messages and paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/body_proofs.h"
#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_receipts.h"
#include "application_api_types/core_types/write_requests.h"
#include "application_api_types/core_types/write_results.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

struct AcceptedEdit {
  std::string input;
  EditRequest expected;
};

TEST(ExactEditCodec, EditRequestAcceptedForms) {
  const std::vector<AcceptedEdit> cases = {
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[]})",
       {"m", TextLayer::Source, "r", "k", {}}},
      {R"({"replacements":[{"new_text":"b","old_text":"a"},["c","d"]],"text_layer":"processed",)"
       R"("idempotency_key":"k","expected_revision":"r","memo_id":"m"})",
       {"m", TextLayer::Processed, "r", "k", {{"a", "b"}, {"c", "d"}}}},
      {R"(["m","processed","r","k",[]])", {"m", TextLayer::Processed, "r", "k", {}}},
  };
  for (const AcceptedEdit& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(decode_case<EditRequest>(c.input), c.expected);
    auto from_text = json::decode_text<EditRequest>(c.input);
    ASSERT_TRUE(from_text.has_value()) << from_text.error().message;
    EXPECT_EQ(*from_text, c.expected);
  }
  EXPECT_EQ(json::to_text(std::vector<Replacement>{{"a", "b"}, {"c", "d"}}),
            R"([{"old_text":"a","new_text":"b"},{"old_text":"c","new_text":"d"}])");
}

TEST(ExactEditCodec, EditRequestRefusals) {
  expect_refusals<EditRequest>({
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[],"note":1})",
       "unknown field `note`, expected one of `memo_id`, `text_layer`, `expected_revision`, `idempotency_key`, "
       "`replacements`",
       "note"},
      {R"(["m"])", "invalid length 2, expected struct EditRequest with 5 elements", "."},
      {R"(["m","source"])", "invalid length 2, expected struct EditRequest with 5 elements", "."},
      {R"([])", "invalid length 0, expected struct EditRequest with 5 elements", "."},
      {R"(["m","processed","r","k",[],1])", "invalid length 6, expected fewer elements in array", "."},
      {R"({"text_layer":"source"})", "missing field `memo_id`", "."},
      {R"({"memo_id":"m","idempotency_key":"k","replacements":[]})", "missing field `expected_revision`", "."},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})", "missing field `replacements`", "."},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":null})",
       "invalid type: null, expected a sequence", "replacements"},
      {R"({"memo_id":"m","text_layer":null,"expected_revision":"r","idempotency_key":"k","replacements":[]})",
       "invalid type: null, expected string or map", "text_layer"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[{"old_text":"a"}]})",
       "missing field `new_text`", "replacements[0]"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[["a","b","c"]]})",
       "invalid length 3, expected fewer elements in array", "replacements[0]"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[["a"]]})",
       "invalid length 1, expected struct Replacement with 2 elements", "replacements[0]"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[{"old_text":"a",)"
       R"("new_text":"b","x":1}]})",
       "unknown field `x`, expected `old_text` or `new_text`", "replacements[0].x"},
      {R"({"memo_id":7})", "invalid type: integer `7`, expected a string", "memo_id"},
      {R"("m")", "invalid type: string \"m\", expected struct EditRequest", "."},
  });
  auto repeated = json::decode_text<EditRequest>(R"({"memo_id":"m","memo_id":"n"})");
  ASSERT_FALSE(repeated.has_value());
  EXPECT_EQ(repeated.error().message, "duplicate field `memo_id` at line 1 column 25");
}

constexpr std::string_view kProof =
    R"({"version":1,"text_layer":"processed","before_revision":"r1","after_revision":"r2",)"
    R"("before_content_digest":"d1","after_content_digest":"d2","before_byte_count":3,"after_byte_count":4})";

TEST(ExactEditCodec, CommitProofAndResult) {
  const auto proof = decode_case<ExactEditCommitProof>(std::string(kProof));
  EXPECT_EQ(json::to_text(proof), kProof);
  EXPECT_EQ(json::to_text(decode_case<ExactEditCommitProof>(R"([1,"processed","r1","r2","d1","d2",3,4])")), kProof);
  EXPECT_EQ(decode_case<ExactEditCommitProof>(R"({"version":4294967295,"text_layer":"source","before_revision":"a",)"
                                              R"("after_revision":"b","before_content_digest":"c",)"
                                              R"("after_content_digest":"d","before_byte_count":0,)"
                                              R"("after_byte_count":0})")
                .version,
            4294967295u);
  expect_refusals<ExactEditCommitProof>({
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32", "version"},
      {R"({"version":1,"before_revision":"a","after_revision":"b","before_content_digest":"c",)"
       R"("after_content_digest":"d","before_byte_count":0,"after_byte_count":0})",
       "missing field `text_layer`", "."},
      {R"([1,"source","a","b","c","d",0,0,0])", "invalid length 9, expected fewer elements in array", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct ExactEditCommitProof", "."},
  });

  const std::string receipt = R"("operation_id":"o","affected_ids":["m"],"status":"committed")";
  const auto without = decode_case<DocumentEditResult>("{" + receipt + R"(,"exact_edit_proof":null,"extra":1})");
  EXPECT_EQ(without.exact_edit_proof, std::nullopt);
  EXPECT_EQ(json::to_text(without),
            R"({"operation_id":"o","affected_ids":["m"],"memo":null,"status":"committed","warnings":[],)"
            R"("resources":[]})");
  EXPECT_FALSE(json::to_value(without).contains("exact_edit_proof"));
  const auto with = decode_case<DocumentEditResult>(
      std::string(R"({"exact_edit_proof":)") + std::string(kProof) + "," + receipt + "}");
  ASSERT_TRUE(with.exact_edit_proof.has_value());
  EXPECT_EQ(json::to_text(with),
            R"({"operation_id":"o","affected_ids":["m"],"memo":null,"status":"committed","warnings":[],)"
            R"("resources":[],"exact_edit_proof":)" +
                std::string(kProof) + "}");
  expect_refusals<DocumentEditResult>({
      {R"(["o",[],null,"committed"])", "invalid type: sequence, expected struct DocumentEditResult", "."},
      {R"({"operation_id":"o","affected_ids":[]})", "missing field `status`", "."},
      {"{" + receipt + R"(,"exact_edit_proof":{"version":1}})", "missing field `text_layer`", "exact_edit_proof"},
  });
  test_support::expect_duplicate_key_in_text<DocumentEditResult>(
      "{" + receipt + R"(,"exact_edit_proof":null,"exact_edit_proof":null})", "exact_edit_proof");
}

TEST(ExactEditCodec, BodyPreservationProof) {
  constexpr std::string_view kWritten =
      R"({"version":1,"text_layer":"processed","before_revision":"a","revision":"b","content_digest":"d",)"
      R"("byte_count":0})";
  for (const std::string& input :
       {std::string(kWritten),
        std::string(R"({"byte_count":0,"content_digest":"d","revision":"b","before_revision":"a",)"
                    R"("text_layer":"processed","version":1})"),
        std::string(R"([1,"processed","a","b","d",0])")}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(json::to_text(decode_case<BodyPreservationProof>(input)), kWritten);
  }
  EXPECT_EQ(decode_case<BodyPreservationProof>(R"([4294967295,"source","a","b","d",5])").version, 4294967295u);
  expect_refusals<BodyPreservationProof>({
      {R"({"version":1,"text_layer":"processed","before_revision":"a","revision":"b","content_digest":"d",)"
       R"("byte_count":0,"memo_id":"m"})",
       "unknown field `memo_id`, expected one of `version`, `text_layer`, `before_revision`, `revision`, "
       "`content_digest`, `byte_count`",
       "memo_id"},
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32", "version"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32", "version"},
      {R"({"byte_count":12.0})", "invalid type: floating point `12.0`, expected usize", "byte_count"},
      {R"({"version":1,"text_layer":"source","content_digest":"d","byte_count":0})",
       "missing field `before_revision`", "."},
      {R"({"revision":null})", "invalid type: null, expected a string", "revision"},
      {R"([1,"source","a","b","d",5,6])", "invalid length 7, expected fewer elements in array", "."},
      {R"([1,"source","a","b","d"])", "invalid length 5, expected struct BodyPreservationProof with 6 elements",
       "."},
      {R"("proof")", "invalid type: string \"proof\", expected struct BodyPreservationProof", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
