#include "application_api_types/core_types/write_requests.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_receipts.h"
#include "application_api_types/operation_results/result_reads.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::parse_case;

TEST(WriteRequests, NormalisedForms) {
  EXPECT_EQ(test_support::normalized_text<EditRequest>(
                R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[]})"),
            R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","replacements":[],"text_layer":"source"})");
  EXPECT_EQ(test_support::normalized_text<EditRequest>(
                R"({"memo_id":"m","text_layer":"processed","expected_revision":"r","idempotency_key":"k",)"
                R"("replacements":[["a","b"]]})"),
            R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m",)"
            R"("replacements":[{"new_text":"b","old_text":"a"}],"text_layer":"processed"})");
  EXPECT_EQ(
      decode_case<ReplaceRequest>(R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","markdown":""})")
          .markdown,
      "");
  for (const char* text : {R"({"memo_id":"d","expected_revision":"r","idempotency_key":"k"})", R"(["d","r","k"])"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(test_support::normalized_text<DraftCommitRequest>(text),
              R"({"expected_revision":"r","idempotency_key":"k","memo_id":"d","text_layer":"source"})");
  }
  EXPECT_EQ(test_support::normalized_text<TextLayerSelectRequest>(
                R"({"memo_id":"d","expected_revision":"r","idempotency_key":"k","text_layer":"processed"})"),
            R"({"expected_revision":"r","idempotency_key":"k","memo_id":"d","text_layer":"processed"})");
  EXPECT_EQ(decode_case<TextLayerSelectRequest>(R"(["d","r","k","source"])").text_layer, TextLayer::Source);
  EXPECT_EQ(test_support::normalized_text<DuplicateRequest>(
                R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"),
            R"({"expected_revision":"r","idempotency_key":"k","memo_id":"m","title":null})");
  EXPECT_EQ(test_support::normalized_text<OperationResultReadRequest>(R"({"operation_id":"o"})"),
            R"({"expected_revision":null,"length":null,"offset":0,"operation_id":"o","pointer":""})");
  EXPECT_EQ(test_support::normalized_text<OperationResultReadRequest>(R"(["o","",null,0,null])"),
            test_support::normalized_text<OperationResultReadRequest>(R"({"operation_id":"o"})"));
  EXPECT_EQ(test_support::normalized_text<JobResultReadRequest>(R"({"job_id":"j","length":8193,"offset":5})"),
            R"({"expected_revision":null,"job_id":"j","length":8193,"offset":5,"pointer":""})");
  EXPECT_EQ(test_support::normalized_text<MemoRequest>(R"(["m"])"), R"({"memo_id":"m"})");
}

TEST(WriteRequests, Refusals) {
  {
    SCOPED_TRACE("EditRequest");
    test_support::expect_refusals<EditRequest>({
        {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[],"text_layer":null})",
         "invalid type: null, expected string or map", "text_layer"},
        {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k",)"
         R"("replacements":[{"old_text":"a","new_text":"b"},{"old_text":"c"}]})",
         "missing field `new_text`", "replacements[1]"},
        {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[],"note":1})",
         "unknown field `note`, expected one of `memo_id`, `text_layer`, `expected_revision`, `idempotency_key`, "
         "`replacements`",
         "note"},
        {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k",)"
         R"("replacements":[{"old_text":"a","new_text":"b","note":1}]})",
         "unknown field `note`, expected `old_text` or `new_text`", "replacements[0].note"},
        {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":"a"})",
         "invalid type: string \"a\", expected a sequence", "replacements"},
        {R"(["m"])", "invalid length 2, expected struct EditRequest with 5 elements", "."},
        {R"(["m","source","r","k",[],1])", "invalid length 6, expected fewer elements in array", "."},
        {R"({"expected_revision":"r"})", "missing field `memo_id`", "."},
        {R"(1)", "invalid type: integer `1`, expected struct EditRequest", "."},
    });
    test_support::expect_refusals<ReplaceRequest>({
        {R"({"memo_id":"m","note":1})",
         "unknown field `note`, expected one of `memo_id`, `text_layer`, `expected_revision`, `idempotency_key`, "
         "`markdown`",
         "note"},
        {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})", "missing field `markdown`", "."},
    });
  }
  {
    SCOPED_TRACE("DraftCommitRequest and TextLayerSelectRequest");
    test_support::expect_refusals<DraftCommitRequest>({
        {R"({"memo_id":"d","expected_revision":"r","idempotency_key":"k","text_layer":"draft"})",
         "unknown variant `draft`, expected `source` or `processed`", "text_layer"},
        {R"({"memo_id":"d","idempotency_key":"k"})", "missing field `expected_revision`", "."},
        {R"(["d"])", "invalid length 1, expected struct DraftCommitRequest with 4 elements", "."},
        {R"(["d","r","k","source",1])", "invalid length 5, expected fewer elements in array", "."},
        {R"({"memo_id":"d","note":1})",
         "unknown field `note`, expected one of `memo_id`, `expected_revision`, `idempotency_key`, `text_layer`",
         "note"},
    });
    test_support::expect_refusals<TextLayerSelectRequest>({
        {R"({"memo_id":"d","expected_revision":"r","idempotency_key":"k"})", "missing field `text_layer`", "."},
        {R"(["d","r","k"])", "invalid length 3, expected struct TextLayerSelectRequest with 4 elements", "."},
        {R"({"memo":"d"})",
         "unknown field `memo`, expected one of `memo_id`, `expected_revision`, `idempotency_key`, `text_layer`",
         "memo"},
    });
  }
  {
    SCOPED_TRACE("PinRequest, DuplicateRequest, MutationRequest, MemoRequest");
    test_support::expect_refusals<PinRequest>({
        {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","pinned":"yes"})",
         "invalid type: string \"yes\", expected a boolean", "pinned"},
        {R"({"expected_revision":"r","idempotency_key":"k"})", "missing field `memo_id`", "."},
        {R"(["m","r","k"])", "invalid length 3, expected struct PinRequest with 4 elements", "."},
        {R"(["m","r","k",true,1])", "invalid length 5, expected fewer elements in array", "."},
        {R"(null)", "invalid type: null, expected struct PinRequest", "."},
    });
    test_support::expect_refusals<DuplicateRequest>({
        {R"(["m","r","k"])", "invalid length 3, expected struct DuplicateRequest with 4 elements", "."},
        {R"({"memo_id":"m","expected_revision":1,"idempotency_key":"k"})",
         "invalid type: integer `1`, expected a string", "expected_revision"},
    });
    test_support::expect_refusals<MutationRequest>({
        {R"({"memo_id":"m","expected_revision":"r"})", "missing field `idempotency_key`", "."},
        {R"("m")", "invalid type: string \"m\", expected struct MutationRequest", "."},
        {R"({"memo_id":"m","x":1})",
         "unknown field `x`, expected one of `memo_id`, `expected_revision`, `idempotency_key`", "x"},
    });
    test_support::expect_refusals<MemoRequest>({
        {R"([])", "invalid length 0, expected struct MemoRequest with 1 element", "."},
        {R"({"memo_id":"m","text_layer":"source"})", "unknown field `text_layer`, expected `memo_id`", "text_layer"},
    });
  }
  {
    SCOPED_TRACE("Result read requests");
    test_support::expect_refusals<OperationResultReadRequest>({
        {R"({"pointer":""})", "missing field `operation_id`", "."},
        {R"({"operation_id":"o","pointer":null})", "invalid type: null, expected a string", "pointer"},
        {R"(["o","",null,0])", "invalid length 4, expected struct OperationResultReadRequest with 5 elements", "."},
        {R"(["o"])", "invalid length 2, expected struct OperationResultReadRequest with 5 elements", "."},
        {R"([])", "invalid length 0, expected struct OperationResultReadRequest with 5 elements", "."},
        {R"(["o","",null,0,null,1])", "invalid length 6, expected fewer elements in array", "."},
        {R"({"operation_id":"o","offset":-1})", "invalid value: integer `-1`, expected usize", "offset"},
    });
    test_support::expect_refusals<JobResultReadRequest>({
        {R"({"operation_id":"o"})",
         "unknown field `operation_id`, expected one of `job_id`, `pointer`, `expected_revision`, `offset`, `length`",
         "operation_id"},
        {R"("j")", "invalid type: string \"j\", expected struct JobResultReadRequest", "."},
    });
  }
}

TEST(WriteRequests, Schemas) {
  const json::Json edit = json::root_schema<EditRequest>();
  EXPECT_EQ(edit["required"], json::Json::array({"memo_id", "expected_revision", "idempotency_key", "replacements"}));
  EXPECT_EQ(edit["properties"]["text_layer"], (json::Json{{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
  EXPECT_EQ(edit["properties"]["replacements"],
            (json::Json{{"type", "array"}, {"items", {{"$ref", "#/$defs/Replacement"}}}}));
  EXPECT_EQ(json::root_schema<ReplaceRequest>()["required"],
            json::Json::array({"memo_id", "expected_revision", "idempotency_key", "markdown"}));
  EXPECT_EQ(json::root_schema<DraftCommitRequest>()["required"],
            json::Json::array({"memo_id", "expected_revision", "idempotency_key"}));
  const json::Json select = json::root_schema<TextLayerSelectRequest>();
  EXPECT_EQ(select["required"], json::Json::array({"memo_id", "expected_revision", "idempotency_key", "text_layer"}));
  EXPECT_EQ(select["properties"]["text_layer"], (json::Json{{"$ref", "#/$defs/TextLayer"}}));
  EXPECT_EQ(json::root_schema<DuplicateRequest>()["required"],
            json::Json::array({"memo_id", "expected_revision", "idempotency_key"}));
  EXPECT_EQ(json::root_schema<PinRequest>()["required"].size(), 4u);

  const json::Json read = json::root_schema<OperationResultReadRequest>();
  EXPECT_EQ(read["required"], json::Json::array({"operation_id"}));
  EXPECT_FALSE(read.contains("$defs"));
  EXPECT_EQ(read["properties"]["pointer"],
            (json::Json{{"type", "string"},
                        {"default", ""},
                        {"description", "RFC6901 pointer into the original committed result. Empty reads its root."}}));
  EXPECT_EQ(read["properties"]["offset"]["default"], 0);
  EXPECT_EQ(read["properties"]["length"],
            (json::Json{{"type", json::Json::array({"integer", "null"})}, {"format", "uint"}, {"minimum", 0}}));
  EXPECT_FALSE(json::root_schema<JobResultReadRequest>()["properties"]["pointer"].contains("description"));
  const json::Json page = json::root_schema<OperationResultRead>();
  EXPECT_EQ(page["required"].size(), 9u);
  EXPECT_EQ(page["$defs"]["OperationResultFormat"]["enum"], json::Json::array({"text", "json"}));
}

TEST(WriteReceipts, ReceiptMembersStandAtTheTopLevel) {
  const MutationResult receipt{"op", {"m"}, std::nullopt, "committed", {}, {}};
  const DocumentEditResult edit{receipt, std::nullopt};
  EXPECT_EQ(
      json::to_value(edit).dump(),
      R"({"affected_ids":["m"],"memo":null,"operation_id":"op","resources":[],"status":"committed","warnings":[]})");
  EXPECT_EQ(
      json::to_text(TextLayerSelectionResult{receipt, {}}),
      R"({"operation_id":"op","affected_ids":["m"],"memo":null,"status":"committed","warnings":[],"resources":[]})");

  const BodyPreservationProof proof{1, TextLayer::Source, "r1", "r2", std::string(64, 'e'), 0};
  const MemoUpdateResult update{receipt, std::nullopt, proof, std::nullopt};
  const json::Json written = json::to_value(update);
  EXPECT_FALSE(written.contains("memo_snapshot"));
  EXPECT_FALSE(written.contains("plan_count"));
  EXPECT_EQ(written["body_preservation_proof"]["before_revision"], "r1");

  // An old receipt without the snapshot reads as none; another member of an open result is skipped.
  const auto old =
      decode_case<MemoUpdateResult>(R"({"operation_id":"op","affected_ids":[],"status":"committed","later":true})");
  EXPECT_EQ(old.memo_snapshot, std::nullopt);
  EXPECT_EQ(old.receipt.operation_id, "op");
  test_support::expect_refusals<TextLayerSelectionResult>({
      {R"(5)", "invalid type: integer `5`, expected struct TextLayerSelectionResult", "."},
  });
  test_support::expect_refusals<BodyPreservationProof>({
      {R"({"version":1,"text_layer":"source","before_revision":"a","revision":"b","byte_count":0})",
       "missing field `content_digest`", "."},
      {R"({"x":1})",
       "unknown field `x`, expected one of `version`, `text_layer`, `before_revision`, `revision`, `content_digest`, "
       "`byte_count`",
       "x"},
  });

  const json::Json selection = json::root_schema<TextLayerSelectionResult>();
  EXPECT_FALSE(selection.contains("additionalProperties"));
  EXPECT_EQ(selection["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
  EXPECT_EQ(selection["properties"]["body_preservation_proofs"],
            (json::Json{{"type", "array"},
                        {"items", {{"$ref", "#/$defs/BodyPreservationProof"}}},
                        {"maxItems", 2},
                        {"description", "Unchanged layer bytes verified inside the selection transaction."}}));
  EXPECT_EQ(selection["$defs"]["BodyPreservationProof"]["description"],
            "Emitted only when the native transaction verifies identical before/after bytes.");
  EXPECT_TRUE(selection["$defs"].contains("TextLayer"));
  EXPECT_TRUE(selection["$defs"].contains("MutationMemo"));

  const json::Json updated = json::root_schema<MemoUpdateResult>();
  EXPECT_EQ(updated["properties"]["memo_snapshot"]["description"],
            "Actual metadata after the same committed transaction; absent in old receipts.");
  EXPECT_EQ(updated["properties"]["plan_count"],
            (json::Json{{"type", json::Json::array({"integer", "null"})}, {"format", "uint"}, {"minimum", 0}}));
  EXPECT_EQ(json::root_schema<DocumentEditResult>()["properties"]["exact_edit_proof"]["anyOf"].size(), 2u);
  EXPECT_EQ(json::root_schema<BodyCommitProof>()["description"],
            "Original-transaction proof of persisted full-write bytes, without body text.");
}

TEST(WriteRequests, RoundTrips) {
  using quillet::test_support::expect_round_trip;
  expect_round_trip(EditRequest{"m", TextLayer::Processed, "r", "k", {{"a", "b"}}});
  expect_round_trip(ReplaceRequest{"m", TextLayer::Processed, "r", "k", "# A"});
  expect_round_trip(DraftCommitRequest{"m", "r", "k", TextLayer::Processed});
  expect_round_trip(TextLayerSelectRequest{"m", "r", "k", TextLayer::Processed});
  expect_round_trip(PinRequest{"m", "r", "k", true});
  expect_round_trip(DuplicateRequest{"m", "r", "t", "k"});
  expect_round_trip(MutationRequest{"m", "r", "k"});
  expect_round_trip(MemoRequest{"m"});
  expect_round_trip(OperationResultReadRequest{"o", "/a", "r", 3, 10});
  expect_round_trip(JobResultReadRequest{"j", "/a", "r", 3, 10});
  quillet::test_support::expect_names_round_trip<OperationResultFormat>();
  expect_round_trip(OperationResultRead{"o", "r", "/a", OperationResultFormat::Json, "{}", 1, 2, "d", 3, true});
  expect_round_trip(JobResultRead{"j", "r", "/a", OperationResultFormat::Json, "{}", 1, 2, "d", 3, true});
  expect_round_trip(BodyCommitProof{1, TextLayer::Processed, "r", "d", 4});
  const MutationResult receipt{"op", {"m"}, std::nullopt, "committed", {}, {{"m", "r", "memo"}}};
  const BodyPreservationProof proof{1, TextLayer::Processed, "r1", "r2", "d", 5};
  expect_round_trip(DocumentEditResult{receipt, ExactEditCommitProof{1, TextLayer::Source, "a", "b", "c", "d", 1, 2}});
  expect_round_trip(TextLayerSelectionResult{receipt, {proof, proof}});
  expect_round_trip(MemoUpdateResult{receipt, MemoSnapshot{}, proof, 2});
}

}  // namespace
}  // namespace quillet::application_api_types
