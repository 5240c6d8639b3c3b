// The JSON form of the three results that flatten a write's result beside one key of their own: the removal of
// one attachment, of several, and the choice of a draft's text layer.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/attachments/attachment_contracts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_receipts.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr const char* kBareReceipt = R"("operation_id":"o","affected_ids":["a1"],"status":"committed")";

std::string receipt_with(const std::string& own) { return std::string("{") + kBareReceipt + "," + own + "}"; }

TEST(AttachmentRemovalResultCodec, WrittenWithEveryReceiptKeyInByteOrder) {
  const auto removed = decode_case<AttachmentRemoveResult>(receipt_with(R"("reference":"att:1","note":"x")"));
  EXPECT_EQ(removed.reference, "att:1");
  EXPECT_EQ(json::write_compact(json::to_value(removed)),
            R"({"affected_ids":["a1"],"memo":null,"operation_id":"o","reference":"att:1","resources":[],)"
            R"("status":"committed","warnings":[]})");
  const auto none = decode_case<AttachmentRemoveManyResult>(receipt_with(R"("references":[])"));
  EXPECT_EQ(json::write_compact(json::to_value(none)),
            R"({"affected_ids":["a1"],"memo":null,"operation_id":"o","references":[],"resources":[],)"
            R"("status":"committed","warnings":[]})");
  const auto two = decode_case<AttachmentRemoveManyResult>(receipt_with(R"("references":["b","a","b"])"));
  EXPECT_EQ(two.references, (std::vector<std::string>{"b", "a", "b"}));
}

TEST(AttachmentRemovalResultCodec, RefusedResults) {
  expect_refusals<AttachmentRemoveResult>({
      // The record's own key is checked before the flattened result.
      {R"({"affected_ids":[],"status":"c"})", "missing field `reference`", "."},
      {receipt_with(R"("reference":5)"), "invalid type: integer `5`, expected a string", "reference"},
      {R"({"affected_ids":[],"status":"c","reference":"r"})", "missing field `operation_id`", "."},
      {R"(["o",[],null,"c",[],[],"r"])", "invalid type: sequence, expected struct AttachmentRemoveResult", "."},
  });
  expect_refusals<AttachmentRemoveManyResult>({
      {receipt_with(R"("references":"r")"), "invalid type: string \"r\", expected a sequence", "references"},
      {std::string("{") + kBareReceipt + "}", "missing field `references`", "."},
      {R"([])", "invalid type: sequence, expected struct AttachmentRemoveManyResult", "."},
  });
}

TEST(AttachmentRemovalResultCodec, TextLayerSelectionResults) {
  // Without proofs the key is left out, and reading that output gives no proofs again.
  const auto without = decode_case<TextLayerSelectionResult>(std::string("{") + kBareReceipt + "}");
  const std::string without_text = json::write_compact(json::to_value(without));
  EXPECT_EQ(without_text, R"({"affected_ids":["a1"],"memo":null,"operation_id":"o","resources":[],)"
                          R"("status":"committed","warnings":[]})");
  EXPECT_EQ(decode_case<TextLayerSelectionResult>(without_text), without);

  const auto with = decode_case<TextLayerSelectionResult>(receipt_with(
      R"("body_preservation_proofs":[{"version":1,"text_layer":"source","before_revision":"r1","revision":"r2",)"
      R"("content_digest":"d","byte_count":4}])"));
  ASSERT_EQ(with.body_preservation_proofs.size(), 1u);
  EXPECT_EQ(json::write_compact(json::to_value(with)),
            R"({"affected_ids":["a1"],"body_preservation_proofs":[{"before_revision":"r1","byte_count":4,)"
            R"("content_digest":"d","revision":"r2","text_layer":"source","version":1}],"memo":null,)"
            R"("operation_id":"o","resources":[],"status":"committed","warnings":[]})");
  expect_refusals<TextLayerSelectionResult>({
      {receipt_with(R"("body_preservation_proofs":null)"), "invalid type: null, expected a sequence",
       "body_preservation_proofs"},
      {R"([])", "invalid type: sequence, expected struct TextLayerSelectionResult", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
