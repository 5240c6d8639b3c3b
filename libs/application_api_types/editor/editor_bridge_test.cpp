#include "application_api_types/editor/editor_bridge.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

constexpr const char* kSavedResult =
    R"({"operation_id":"editor:op","status":"saved","editor_session_id":"s1","draft_revision":"d2",)"
    R"("base_revision":"b1","persisted_revision":"p2","dirty":false,"editing_conflict":false,)"
    R"("editing_conflict_id":null,"error":null,"editor_delivery":"applied"})";

constexpr const char* kSnapshot =
    R"({"editor_session_id":"s1","draft_revision":"d1","base_revision":"b1","scope":"memo-modal","dirty":true,)"
    R"("editing_conflict":false,"editing_conflict_id":null,"markdown":"# T","offset":0,"total_bytes":3,)"
    R"("next_offset":null,"truncated":false,"selection":null})";

TEST(EditorBridgeAcknowledgements, WriteOutcomesReadAndWriteInTheirCompactForm) {
  test_support::expect_canonical_texts<EditorWriteAcknowledgement>({
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":null}})",
       R"({"requestId":"r","viewId":"v","outcome":{"Ok":null}})"},
      {std::string(R"(["r","v",{"Ok":)") + kSavedResult + "}]",
       std::string(R"({"requestId":"r","viewId":"v","outcome":{"Ok":)") + kSavedResult + "}}"},
      // Left-out optional members and a left-out editing_conflict: every key is written back, none as null.
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":{"operation_id":"o","status":{"saved":null},)"
       R"("editor_session_id":"s","draft_revision":"d","base_revision":"b","dirty":true,"editor_delivery":null}}})",
       R"({"requestId":"r","viewId":"v","outcome":{"Ok":{"operation_id":"o","status":"saved","editor_session_id":"s",)"
       R"("draft_revision":"d","base_revision":"b","persisted_revision":null,"dirty":true,"editing_conflict":false,)"
       R"("editing_conflict_id":null,"error":null,"editor_delivery":null}}})"},
      {R"({"viewId":"v","requestId":"r","outcome":{"Err":{"code":"NOT_FOUND","message":"gone","retryable":false,)"
       R"("details":null}}})",
       R"({"requestId":"r","viewId":"v","outcome":{"Err":{"code":"NOT_FOUND","message":"gone","retryable":false,)"
       R"("details":null}}})"},
  });

  const auto ack = decode_case<EditorWriteAcknowledgement>(
      R"({"requestId":"r","viewId":"v","outcome":{"Ok":{"operation_id":"o","status":"applied_to_draft",)"
      R"("editor_session_id":"s","draft_revision":"d","base_revision":"b","dirty":true}}})");
  const auto* result = std::get_if<std::optional<EditorOperationResult>>(&ack.outcome);
  ASSERT_TRUE(result != nullptr && result->has_value());
  EXPECT_FALSE((*result)->editing_conflict);
  EXPECT_FALSE((*result)->editor_delivery.has_value());
}

TEST(EditorBridgeAcknowledgements, ReadAndChangedAcknowledgementsRoundTrip) {
  test_support::expect_canonical_texts<EditorReadAcknowledgement>({
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":[]}})", R"({"requestId":"r","viewId":"v","outcome":{"Ok":[]}})"},
      {std::string(R"({"requestId":"r","viewId":"v","outcome":{"Ok":[)") + kSnapshot + "]}}",
       std::string(R"({"requestId":"r","viewId":"v","outcome":{"Ok":[)") + kSnapshot + "]}}"},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":[["s","d","b","record-detail",false,true,"c",null,5,9,null,)"
       R"(false,["sr","sel",0,null,null,3,false]]]}})",
       R"({"requestId":"r","viewId":"v","outcome":{"Ok":[{"editor_session_id":"s","draft_revision":"d",)"
       R"("base_revision":"b","scope":"record-detail","dirty":false,"editing_conflict":true,"editing_conflict_id":"c",)"
       R"("markdown":null,"offset":5,"total_bytes":9,"next_offset":null,"truncated":false,"selection":)"
       R"({"selection_revision":"sr","text":"sel","offset":0,"next_offset":null,"selection_id":null,"total_bytes":3,)"
       R"("truncated":false}}]}})"},
  });
  test_support::expect_canonical_texts<EditorChangedAcknowledgement>({
      {R"({"operationId":"editor:ab","viewId":"v","deliveries":[],"available":false})",
       R"({"operationId":"editor:ab","viewId":"v","deliveries":[],"available":false})"},
      {R"(["ab","v",[{"scope":"memo-modal","status":"editor_conflict_preserved"},["record-detail","applied"]],true])",
       R"({"operationId":"ab","viewId":"v","deliveries":[{"scope":"memo-modal","status":"editor_conflict_preserved"},)"
       R"({"scope":"record-detail","status":"applied"}],"available":true})"},
  });
  test_support::expect_round_trip(EditorChangedAcknowledgement{
      "editor:1", "v2", {{EditorScope::MemoModal, EditorScopeDeliveryStatus::EditorConflictPreserved}}, true});
  test_support::expect_names_round_trip<EditorScopeDeliveryStatus>();
}

TEST(EditorBridgeAcknowledgements, Refusals) {
  const std::string result_keys =
      "`operation_id`, `status`, `editor_session_id`, `draft_revision`, `base_revision`, `persisted_revision`, "
      "`dirty`, `editing_conflict`, `editing_conflict_id`, `error`, `editor_delivery`";
  test_support::expect_refusals<EditorWriteAcknowledgement>({
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":{}}})", "missing field `operation_id`", "outcome.Ok"},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":null,"Err":null}})",
       "invalid value: map, expected map with a single key", "outcome"},
      {R"({"requestId":"r","viewId":"v","outcome":{}})", "invalid value: map, expected map with a single key",
       "outcome"},
      {R"({"requestId":"r","viewId":"v","outcome":"Ok"})", "invalid type: unit variant, expected newtype variant",
       "outcome"},
      {R"({"requestId":"r","viewId":"v","outcome":5})", "invalid type: integer `5`, expected string or map",
       "outcome"},
      {R"({"requestId":"r","viewId":"v","outcome":{"ok":null}})", "unknown variant `ok`, expected `Ok` or `Err`",
       "outcome"},
      {R"({"requestId":"r","viewId":"v","outcome":{"Err":{"code":"NOT_FOUND","message":"m","retryable":false}}})",
       "missing field `details`", "outcome.Err"},
      {R"({"requestId":"r","outcome":{"Ok":null}})", "missing field `viewId`", "."},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":null},"request_id":"r"})",
       "unknown field `request_id`, expected one of `requestId`, `viewId`, `outcome`", "request_id"},
      {R"(["r","v"])", "invalid length 2, expected struct EditorWriteAcknowledgement with 3 elements", "."},
      {R"(["r","v",{"Ok":null},1])", "invalid length 4, expected fewer elements in array", "."},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":{"operation_id":"o","status":"Saved",)"
       R"("editor_session_id":"s","draft_revision":"d","base_revision":"b","dirty":true}}})",
       "unknown variant `Saved`, expected one of `applied_to_draft`, `saved`, `save_failed`", "outcome.Ok.status"},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":{"operation_id":"o","status":{"saved":1},)"
       R"("editor_session_id":"s","draft_revision":"d","base_revision":"b","dirty":true}}})",
       "invalid type: integer `1`, expected unit", "outcome.Ok.status.saved"},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":{"operation_id":"o","status":"saved","editorSessionId":"s",)"
       R"("draft_revision":"d","base_revision":"b","dirty":true}}})",
       "unknown field `editorSessionId`, expected one of " + result_keys, "outcome.Ok.editorSessionId"},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":["o","saved","s","d","b",null,true,false,null]}})",
       "invalid length 9, expected struct EditorOperationResult with 11 elements", "outcome.Ok"},
  });

  const std::string snapshot_head =
      R"({"requestId":"r","viewId":"v","outcome":{"Ok":[{"editor_session_id":"s","draft_revision":"d",)"
      R"("base_revision":"b","dirty":false,"total_bytes":3,"truncated":false,)";
  test_support::expect_refusals<EditorReadAcknowledgement>({
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":{}}})", "invalid type: map, expected a sequence",
       "outcome.Ok"},
      {R"({"requestId":"r","viewId":"v","outcome":{"Ok":null}})", "invalid type: null, expected a sequence",
       "outcome.Ok"},
      {snapshot_head + R"("scope":"record-detail","offset":0}]}})", "missing field `editing_conflict`",
       "outcome.Ok[0]"},
      {snapshot_head + R"("scope":"record_detail","editing_conflict":false,"offset":0}]}})",
       "unknown variant `record_detail`, expected `record-detail` or `memo-modal`", "outcome.Ok[0].scope"},
      {snapshot_head + R"("scope":"memo-modal","editing_conflict":false,"offset":-1}]}})",
       "invalid value: integer `-1`, expected usize", "outcome.Ok[0].offset"},
      {snapshot_head + R"("scope":"memo-modal","editing_conflict":false,"offset":1.5}]}})",
       "invalid type: floating point `1.5`, expected usize", "outcome.Ok[0].offset"},
  });

  test_support::expect_refusals<EditorChangedAcknowledgement>({
      {R"({"operationId":"o","viewId":"v","deliveries":[]})", "missing field `available`", "."},
      {R"({"operationId":"o","viewId":"v","deliveries":[{"scope":"memo-modal"}],"available":true})",
       "missing field `status`", "deliveries[0]"},
      {R"({"operationId":"o","viewId":"v","deliveries":[["memo-modal","applied",1]],"available":true})",
       "invalid length 3, expected fewer elements in array", "deliveries[0]"},
      {R"({"operationId":"o","viewId":"v","deliveries":[["memo-modal"]],"available":true})",
       "invalid length 1, expected struct EditorScopeDelivery with 2 elements", "deliveries[0]"},
      {R"({"operationId":"o","viewId":"v","deliveries":[{"scope":"memo-modal","status":"saved"}],"available":true})",
       "unknown variant `saved`, expected `applied` or `editor_conflict_preserved`", "deliveries[0].status"},
      {R"(["o","v",[]])", "invalid length 3, expected struct EditorChangedAcknowledgement with 4 elements", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
