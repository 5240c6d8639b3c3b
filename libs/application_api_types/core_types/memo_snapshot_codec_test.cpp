// The JSON form of a memo snapshot and its read link: canonical text of accepted inputs, and refusals with
// exact messages and paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr std::string_view kSnapshotRequired =
    R"("memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"draft","created_at":"c",)"
    R"("pinned":true,"tag_ids":["a"],"category_ids":[],"capabilities":{"can_edit":true,)"
    R"("can_create_reminder":false,"can_create_agent_plan":false})";
constexpr std::string_view kSnapshotWritten =
    R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"draft","created_at":"c",)"
    R"("expires_at":null,"pinned":true,"tag_ids":["a"],"category_ids":[],"parent_folder_id":null,)"
    R"("draft_destination_folder_id":null,"capabilities":{"can_edit":true,"can_create_reminder":false,)"
    R"("can_create_agent_plan":false,"can_select_text_layer":false}})";
constexpr std::string_view kSnapshotArray =
    R"("m","r","t","manual","draft","c",null,true,["a"],[],null,null,null,[true,false,false])";

std::string snapshot_with(std::string_view extra) {
  return core::concat({"{", kSnapshotRequired, extra.empty() ? "" : ",", extra, "}"});
}

TEST(MemoSnapshotCodec, DecodedInputsWriteTheirCanonicalText) {
  const std::string with_read = core::concat({kSnapshotWritten.substr(0, kSnapshotWritten.size() - 1),
                                              R"(,"read_document":{"operation":"documents.read",)"
                                              R"("tool_name":"documents_read","arguments":{"memo_id":"m",)"
                                              R"("text_layer":"source"}}})"});
  test_support::expect_canonical_texts<MemoSnapshot>({
      {snapshot_with(""), std::string(kSnapshotWritten)},
      {snapshot_with(R"("shared_folder_placement":null,"read_document":null,"expires_at":null)"),
       std::string(kSnapshotWritten)},
      {snapshot_with(R"("lifecycle":{"draft":null})"), std::string(kSnapshotWritten)},
      {core::concat({"[", kSnapshotArray, "]"}), std::string(kSnapshotWritten)},
      {core::concat({"[", kSnapshotArray, ",null]"}), std::string(kSnapshotWritten)},
      {snapshot_with(R"("read_document":{"operation":"documents.read","tool_name":"documents_read",)"
                     R"("arguments":{"memo_id":"m"}})"),
       with_read},
      {core::concat({"[", kSnapshotArray, R"(,["documents.read","documents_read",["m"]]])"}), with_read},
  });
}

TEST(MemoSnapshotCodec, RefusedInputs) {
  expect_refusals<MemoSnapshot>({
      {snapshot_with(R"("body":"x")"),
       "unknown field `body`, expected one of `memo_id`, `revision`, `title`, `source`, `lifecycle`, `created_at`, "
       "`expires_at`, `pinned`, `tag_ids`, `category_ids`, `parent_folder_id`, `draft_destination_folder_id`, "
       "`shared_folder_placement`, `capabilities`, `read_document`",
       "body"},
      {snapshot_with(R"("read_document":{"operation":"o","tool_name":"t","arguments":{"memo_id":"m"},"body":1})"),
       "unknown field `body`, expected one of `operation`, `tool_name`, `arguments`", "read_document.body"},
      {snapshot_with(R"("read_document":{"operation":"o","tool_name":"t","arguments":{"memo_id":"m","body":1}})"),
       "unknown field `body`, expected `memo_id` or `text_layer`", "read_document.arguments.body"},
      {snapshot_with(R"("read_document":{"operation":"o","tool_name":"t","arguments":{"memo_id":"m",)"
                     R"("text_layer":null}})"),
       "invalid type: null, expected string or map", "read_document.arguments.text_layer"},
      {snapshot_with(R"("read_document":{"operation":"o","arguments":{"memo_id":"m"}})"),
       "missing field `tool_name`", "read_document"},
      {snapshot_with(R"("read_document":["o","t"])"),
       "invalid length 2, expected struct MemoDocumentRead with 3 elements",
       "read_document"},
      {snapshot_with(R"("read_document":{"operation":"o","tool_name":"t","arguments":[]})"),
       "invalid length 0, expected struct DocumentRequest with 2 elements", "read_document.arguments"},
      {snapshot_with(R"("read_document":"documents.read")"),
       "invalid type: string \"documents.read\", expected struct MemoDocumentRead", "read_document"},
      {R"({"memo_id":"m","revision":"r","title":"t","source":"s","lifecycle":"saved","created_at":"c",)"
       R"("tag_ids":[],"category_ids":[]})",
       "missing field `pinned`", "."},
      {snapshot_with(R"("tag_ids":null)"), "invalid type: null, expected a sequence", "tag_ids"},
      {snapshot_with(R"("tag_ids":[1])"), "invalid type: integer `1`, expected a string", "tag_ids[0]"},
      {snapshot_with(R"("category_ids":"c")"), "invalid type: string \"c\", expected a sequence", "category_ids"},
      {snapshot_with(R"("lifecycle":"Saved")"), "unknown variant `Saved`, expected `draft` or `saved`", "lifecycle"},
      {snapshot_with(R"("lifecycle":{})"), "invalid value: map, expected map with a single key", "lifecycle"},
      {snapshot_with(R"("lifecycle":1)"), "invalid type: integer `1`, expected string or map", "lifecycle"},
      {snapshot_with(R"("capabilities":null)"), "invalid type: null, expected struct ObjectCapabilities",
       "capabilities"},
      {core::concat({"[", kSnapshotArray.substr(0, kSnapshotArray.rfind(",[")), "]"}),
       "invalid length 13, expected struct MemoSnapshot with 15 elements", "."},
      {core::concat({"[", kSnapshotArray, ",null,null]"}), "invalid length 16, expected fewer elements in array",
       "."},
      {"true", "invalid type: boolean `true`, expected struct MemoSnapshot", "."},
  });
  // The document read handlers read a snapshot back from JSON text, where a key may repeat.
  test_support::expect_duplicate_key_in_text<MemoSnapshot>(snapshot_with(R"("pinned":false)"), "pinned");
  expect_refusals<DocumentRequest>({
      {R"({"text_layer":"source"})", "missing field `memo_id`", "."},
      {R"(7)", "invalid type: integer `7`, expected struct DocumentRequest", "."},
  });
  EXPECT_EQ(decode_case<DocumentRequest>(R"({"memo_id":"m"})").text_layer, TextLayer::Source);
  EXPECT_EQ(decode_case<DocumentRequest>(R"(["m","processed"])").text_layer, TextLayer::Processed);
}

}  // namespace
}  // namespace quillet::application_api_types
