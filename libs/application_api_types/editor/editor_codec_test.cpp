#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/editor/editor_contracts.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

constexpr const char* kOperationFields =
    "`operation_id`, `status`, `editor_session_id`, `draft_revision`, `base_revision`, `persisted_revision`, "
    "`dirty`, `editing_conflict`, `editing_conflict_id`, `error`, `editor_delivery`";

TEST(EditorCodec, DraftWithoutOptionalMembersWritesThemAsNull) {
  const auto draft = decode_case<EditorDraftSnapshot>(
      R"({"editor_session_id":"e","draft_revision":"d","base_revision":"b","scope":{"memo-modal":null},)"
      R"("dirty":true,"editing_conflict":false,"offset":0,"total_bytes":3,"truncated":false})");
  EXPECT_EQ(draft.scope, EditorScope::MemoModal);
  EXPECT_EQ(json::write_compact(json::to_value(draft)),
            R"({"base_revision":"b","dirty":true,"draft_revision":"d","editing_conflict":false,)"
            R"("editing_conflict_id":null,"editor_session_id":"e","markdown":null,"next_offset":null,"offset":0,)"
            R"("scope":"memo-modal","selection":null,"total_bytes":3,"truncated":false})");
  EditorDraftSnapshot full = draft;
  full.editing_conflict = true;
  full.editing_conflict_id = "editing:x";
  full.markdown = "abc";
  full.next_offset = 2;
  full.selection = EditorSelection{"s", "t", 1, std::nullopt, "sel", 9, true};
  test_support::expect_round_trip(full);

  // Element 4 of a selection is its identifier.
  const auto selection = decode_case<EditorSelection>(R"(["s","t",0,null,null,1,false])");
  EXPECT_FALSE(selection.selection_id.has_value());
  EXPECT_EQ(decode_case<std::optional<EditorSelection>>("null"), std::nullopt);
}

TEST(EditorCodec, OperationResultDefaults) {
  const auto result = decode_case<EditorOperationResult>(
      R"({"operation_id":"o","status":"saved","editor_session_id":"e","draft_revision":"d","base_revision":"b",)"
      R"("dirty":false,"editor_delivery":null})");
  EXPECT_FALSE(result.editing_conflict);
  EXPECT_FALSE(result.editor_delivery.has_value());
  // Ten elements: the delivery status is left off.
  const auto positional =
      decode_case<EditorOperationResult>(R"(["o","saved","e","d","b",null,false,false,null,null])");
  EXPECT_EQ(positional, result);
  test_support::expect_names_round_trip<EditorScope>();
  test_support::expect_names_round_trip<EditorOperationStatus>();
  test_support::expect_names_round_trip<EditorDeliveryStatus>();
}

TEST(EditorCodec, Refusals) {
  const std::string draft_head = R"({"editor_session_id":"e","draft_revision":"d","base_revision":"b",)";
  test_support::expect_refusals<EditorDraftSnapshot>({
      {draft_head + R"("scope":"memo-modal","dirty":true,"offset":0,"total_bytes":3,"truncated":false})",
       "missing field `editing_conflict`", "."},
      {draft_head + R"("scope":"memo_modal","dirty":true,"editing_conflict":false,"offset":0,"total_bytes":3,)"
                    R"("truncated":false})",
       "unknown variant `memo_modal`, expected `record-detail` or `memo-modal`", "scope"},
      {R"(["e","d","b","memo-modal",true,false])",
       "invalid length 7, expected struct EditorDraftSnapshot with 13 elements", "."},
      {draft_head + R"("scope":"memo-modal","dirty":true,"editing_conflict":false,"offset":0,"total_bytes":3,)"
                    R"("truncated":false,"page":1})",
       "unknown field `page`, expected one of `editor_session_id`, `draft_revision`, `base_revision`, `scope`, "
       "`dirty`, `editing_conflict`, `editing_conflict_id`, `markdown`, `offset`, `total_bytes`, `next_offset`, "
       "`truncated`, `selection`",
       "page"},
  });
  test_support::expect_refusals<EditorSelection>({
      {R"(["s","t",0,null,null,1])", "invalid length 6, expected struct EditorSelection with 7 elements", "."},
      {R"({})", "missing field `selection_revision`", "."},
      {R"(["s","t",-1,null,null,1,false])", "invalid value: integer `-1`, expected usize", "[2]"},
  });
  const std::string result_head =
      R"({"operation_id":"o","editor_session_id":"e","draft_revision":"d","base_revision":"b","dirty":false)";
  test_support::expect_refusals<EditorOperationResult>({
      {result_head + R"(,"status":"saved","editing_conflict":null})", "invalid type: null, expected a boolean",
       "editing_conflict"},
      {result_head + R"(,"status":"saved","warnings":[]})",
       core::concat({"unknown field `warnings`, expected one of ", kOperationFields}), "warnings"},
      {result_head + R"(,"status":"saved","editor_delivery":"delivered"})",
       "unknown variant `delivered`, expected one of `pending`, `applied`, `editor_conflict_preserved`, "
       "`no_open_editor`, `unavailable`, `unknown_after_restart`",
       "editor_delivery"},
      {result_head + "}", "missing field `status`", "."},
      {result_head + R"(,"status":"Saved"})",
       "unknown variant `Saved`, expected one of `applied_to_draft`, `saved`, `save_failed`", "status"},
      {result_head + R"(,"status":{"saved":1}})", "invalid type: integer `1`, expected unit", "status.saved"},
      {result_head + R"(,"status":{"saved":null,"applied":null}})",
       "invalid value: map, expected map with a single key", "status"},
      {result_head + R"(,"status":["saved"]})", "invalid type: sequence, expected string or map", "status"},
      {R"(["o","saved","e","d","b",null,false,false])",
       "invalid length 9, expected struct EditorOperationResult with 11 elements", "."},
      {R"(["o","saved","e","d","b",null,false,false,null,null,null,1])",
       "invalid length 12, expected fewer elements in array", "."},
      {R"("o")", "invalid type: string \"o\", expected struct EditorOperationResult", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
