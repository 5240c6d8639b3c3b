#include "application_api_types/editor/editor_contracts.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/descriptor_rows.h"
#include "application_api_types/request_context/request_context_read.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::parse_case;

constexpr const char* kTarget =
    R"({"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r"})";

TEST(EditorContracts, NormalisedRequests) {
  EXPECT_EQ(test_support::normalized_text<EditorSaveRequest>(std::string(R"({"target":)") + kTarget +
                                                             R"(,"idempotency_key":"k"})"),
            R"({"idempotency_key":"k","target":{"editor_session_id":"e","expected_draft_revision":"d",)"
            R"("expected_revision":"r","memo_id":"m","text_layer":"source"}})");
  EXPECT_EQ(test_support::normalized_text<EditorApplyRequest>(
                std::string(R"({"target":)") + kTarget +
                R"(,"candidate":{"markdown":"x","kind":"replace"},"idempotency_key":"k"})"),
            R"({"candidate":{"kind":"replace","markdown":"x"},"idempotency_key":"k","target":{"editor_session_id":"e",)"
            R"("expected_draft_revision":"d","expected_revision":"r","memo_id":"m","text_layer":"source"}})");

  const std::string first_read =
      R"({"editor_session_id":null,"expected_draft_revision":null,"length":null,"memo_id":"m","offset":0,)"
      R"("text_layer":"source"})";
  EXPECT_EQ(test_support::normalized_text<EditorReadRequest>(R"({"memo_id":"m"})"), first_read);
  EXPECT_EQ(test_support::normalized_text<EditorReadRequest>(R"({"memo_id":"m","expected_selection_revision":null})"),
            first_read);
  EXPECT_EQ(test_support::normalized_text<EditorReadRequest>(R"(["m","source",null,null,null,0,null])"), first_read);
  EXPECT_EQ(json::Json::parse(test_support::normalized_text<EditorReadRequest>(
                R"({"memo_id":"m","expected_selection_revision":"r"})"))["expected_selection_revision"],
            "r");

  EXPECT_EQ(test_support::normalized_text<RequestContextReadRequest>(R"({"job_id":"j1","expected_revision":"r1"})"),
            R"({"expected_revision":"r1","job_id":"j1","length":null,"offset":0,"part":"document"})");
  EXPECT_EQ(test_support::normalized_text<RequestContextReadRequest>(
                R"({"job_id":"j1","expected_revision":"r1","part":{"selection":null},"length":9000})"),
            R"({"expected_revision":"r1","job_id":"j1","length":9000,"offset":0,"part":"selection"})");
  EXPECT_EQ(test_support::normalized_text<RequestContextReadRequest>(R"(["j1","r1","selection",0,null])"),
            R"({"expected_revision":"r1","job_id":"j1","length":null,"offset":0,"part":"selection"})");
}

TEST(EditorContracts, Refusals) {
  const std::string target_names =
      "one of `memo_id`, `text_layer`, `editor_session_id`, `expected_draft_revision`, `expected_revision`";
  test_support::expect_refusals<EditorMutationTarget>({
      {R"({"memo_id":"m","revision":"r"})", "unknown field `revision`, expected " + target_names, "revision"},
      {R"(["m","source","e","d"])", "invalid length 4, expected struct EditorMutationTarget with 5 elements", "."},
      {R"(["m"])", "invalid length 2, expected struct EditorMutationTarget with 5 elements", "."},
      {R"(["m","source","e","d","r",1,2])", "invalid length 7, expected fewer elements in array", "."},
      {R"({"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d"})", "missing field `expected_revision`",
       "."},
  });
  test_support::expect_refusals<EditorApplyRequest>({
      {std::string(R"({"target":)") + kTarget + R"(,"idempotency_key":"k"})", "missing field `candidate`", "."},
      {R"({"target":{"memo_id":5}})", "invalid type: integer `5`, expected a string", "target.memo_id"},
      {R"({"note":1})", "unknown field `note`, expected one of `target`, `candidate`, `idempotency_key`", "note"},
      {R"([1,2])", "invalid type: integer `1`, expected struct EditorMutationTarget", "[0]"},
      {R"("x")", "invalid type: string \"x\", expected struct EditorApplyRequest", "."},
  });
  test_support::expect_refusals<EditorSaveRequest>({
      {R"({"note":1})", "unknown field `note`, expected `target` or `idempotency_key`", "note"},
      {std::string("[") + kTarget + "]", "invalid length 1, expected struct EditorSaveRequest with 2 elements", "."},
  });
  test_support::expect_refusals<EditorReadRequest>({
      {R"({})", "missing field `memo_id`", "."},
      {R"({"memo_id":"m","limit":5})",
       "unknown field `limit`, expected one of `memo_id`, `text_layer`, `editor_session_id`, "
       "`expected_draft_revision`, "
       "`expected_selection_revision`, `offset`, `length`",
       "limit"},
      {R"({"memo_id":"m","offset":-1})", "invalid value: integer `-1`, expected usize", "offset"},
      {R"({"memo_id":"m","offset":null})", "invalid type: null, expected usize", "offset"},
      {R"({"memo_id":"m","text_layer":null})", "invalid type: null, expected string or map", "text_layer"},
      {R"(["m"])", "invalid length 2, expected struct EditorReadRequest with 7 elements", "."},
      {R"(["m","source",null,null,null,0])", "invalid length 6, expected struct EditorReadRequest with 7 elements",
       "."},
      {R"(["m","source",null,null,null,0,null,1])", "invalid length 8, expected fewer elements in array", "."},
      {R"("m")", "invalid type: string \"m\", expected struct EditorReadRequest", "."},
  });
  test_support::expect_refusals<RequestContextReadRequest>({
      {R"({"job_id":"j1"})", "missing field `expected_revision`", "."},
      {R"({"job_id":"j1","expected_revision":"r1","part":"Selection"})",
       "unknown variant `Selection`, expected `document` or `selection`", "part"},
      {R"({"job_id":"j1","expected_revision":"r1","part":null})", "invalid type: null, expected string or map", "part"},
      {R"({"job_id":"j1","expected_revision":"r1","offset":-1})", "invalid value: integer `-1`, expected u64",
       "offset"},
      {R"({"job_id":"j1","expected_revision":"r1","offset":1.5})", "invalid type: floating point `1.5`, expected u64",
       "offset"},
      {R"({"job_id":"j1","expected_revision":"r1","text":"x"})",
       "unknown field `text`, expected one of `job_id`, `expected_revision`, `part`, `offset`, `length`", "text"},
      {R"(["j1","r1"])", "invalid length 4, expected struct RequestContextReadRequest with 5 elements", "."},
      {R"(["j1"])", "invalid length 1, expected struct RequestContextReadRequest with 5 elements", "."},
      {R"(["j1","r1","document",0,null,1])", "invalid length 6, expected fewer elements in array", "."},
  });
}

TEST(EditorContracts, WrittenResultsKeepEveryKey) {
  EditorOperationResult result;
  result.operation_id = "editor:1";
  result.status = EditorOperationStatus::Saved;
  result.editor_session_id = "e";
  result.draft_revision = "d";
  result.base_revision = "b";
  EXPECT_EQ(json::to_text(result),
            R"({"operation_id":"editor:1","status":"saved","editor_session_id":"e","draft_revision":"d",)"
            R"("base_revision":"b","persisted_revision":null,"dirty":false,"editing_conflict":false,)"
            R"("editing_conflict_id":null,"error":null,"editor_delivery":null})");
  EditorDraftSnapshot snapshot;
  snapshot.editor_session_id = "e";
  const json::Json written = json::to_value(snapshot);
  for (const char* key : {"selection", "markdown", "next_offset", "editing_conflict_id"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(written.contains(key));
    EXPECT_TRUE(written[key].is_null());
  }
}

TEST(EditorContracts, Schemas) {
  const json::Json result = json::root_schema<EditorOperationResult>();
  EXPECT_EQ(result["required"], json::Json::array({"operation_id", "status", "editor_session_id", "draft_revision",
                                                   "base_revision", "dirty"}));
  EXPECT_EQ(result["properties"]["editing_conflict"]["default"], false);
  EXPECT_EQ(result["properties"]["editing_conflict_id"]["default"], nullptr);
  EXPECT_FALSE(result["properties"]["persisted_revision"].contains("default"));
  EXPECT_EQ(result["properties"]["editor_delivery"]["anyOf"][0],
            (json::Json{{"$ref", "#/$defs/EditorDeliveryStatus"}}));
  EXPECT_EQ(result["$defs"]["EditorDeliveryStatus"]["enum"].size(), 6u);
  EXPECT_EQ(result["$defs"]["EditorOperationStatus"]["enum"],
            json::Json::array({"applied_to_draft", "saved", "save_failed"}));

  const json::Json apply = json::root_schema<EditorApplyRequest>();
  EXPECT_EQ(apply["required"], json::Json::array({"target", "candidate", "idempotency_key"}));
  EXPECT_EQ(apply["$defs"]["EditorMutationTarget"]["required"],
            json::Json::array({"memo_id", "editor_session_id", "expected_draft_revision", "expected_revision"}));
  EXPECT_EQ(apply["$defs"]["EditorMutationTarget"]["properties"]["text_layer"]["default"], "source");

  const json::Json read = json::root_schema<EditorReadRequest>();
  EXPECT_EQ(read["required"], json::Json::array({"memo_id"}));
  EXPECT_EQ(read["$defs"].size(), 1u);
  EXPECT_EQ(read["properties"]["expected_selection_revision"],
            (json::Json{{"type", json::Json::array({"string", "null"})},
                        {"description", "Bind selection ranges independently from persisted annotation IDs."}}));
  EXPECT_EQ(read["properties"]["offset"]["default"], 0);

  const json::Json page = json::root_schema<EditorDraftPage>();
  EXPECT_EQ(page["required"], json::Json::array({"source", "memo_id", "text_layer", "persisted_revision", "editors"}));
  std::vector<std::string> defs;
  for (const auto& [name, value] : page["$defs"].items()) defs.push_back(name);
  EXPECT_EQ(defs, (std::vector<std::string>{"EditorDraftSnapshot", "EditorScope", "EditorSelection",
                                            "EditorSnapshotSource", "TextLayer"}));
  EXPECT_EQ(page["$defs"]["EditorDraftSnapshot"]["required"],
            json::Json::array({"editor_session_id", "draft_revision", "base_revision", "scope", "dirty",
                               "editing_conflict", "offset", "total_bytes", "truncated"}));
  EXPECT_EQ(page["$defs"]["EditorSelection"]["required"],
            json::Json::array({"selection_revision", "text", "offset", "total_bytes", "truncated"}));
  EXPECT_EQ(page["$defs"]["EditorScope"]["enum"], json::Json::array({"record-detail", "memo-modal"}));

  const json::Json context = json::root_schema<RequestContextReadRequest>();
  EXPECT_EQ(context["required"], json::Json::array({"job_id", "expected_revision"}));
  EXPECT_EQ(context["properties"]["offset"],
            (json::Json{{"type", "integer"}, {"format", "uint64"}, {"minimum", 0}, {"default", 0}}));
  EXPECT_EQ(context["properties"]["length"],
            (json::Json{{"type", json::Json::array({"integer", "null"})}, {"format", "uint"}, {"minimum", 0}}));
  EXPECT_EQ(context["properties"]["part"],
            (json::Json{{"$ref", "#/$defs/RequestContextPart"}, {"default", "document"}}));
}

TEST(EditorContracts, RoundTrips) {
  using quillet::test_support::expect_round_trip;
  const EditorMutationTarget target{"m", TextLayer::Processed, "e", "d", "r"};
  expect_round_trip(target);
  expect_round_trip(EditorApplyRequest{target, EditCandidate{{{"a", "b"}}}, "k"});
  expect_round_trip(EditorSaveRequest{target, "k"});
  quillet::test_support::expect_names_round_trip<EditorOperationStatus>();
  quillet::test_support::expect_names_round_trip<EditorDeliveryStatus>();
  quillet::test_support::expect_names_round_trip<EditorScope>();
  quillet::test_support::expect_names_round_trip<RequestContextPart>();
  expect_round_trip(EditorOperationResult{"editor:1", EditorOperationStatus::SaveFailed, "e", "d", "b", "p", true, true,
                                          "c", "failed", EditorDeliveryStatus::UnknownAfterRestart});
  expect_round_trip(EditorReadRequest{"m", TextLayer::Processed, "e", "d", "s", 5, 10});
  const EditorSelection selection{"sr", "text", 1, 5, "sel", 9, true};
  expect_round_trip(selection);
  const EditorDraftSnapshot snapshot{"e", "d",  "b",      EditorScope::MemoModal, true, true, "c", "# A", 1, 10,
                                     4,   true, selection};
  expect_round_trip(snapshot);
  expect_round_trip(EditorDraftPage{EditorSnapshotSource::Draft, "m", TextLayer::Processed, "r", {snapshot}});
  expect_round_trip(RequestContextReadRequest{"j", "r", RequestContextPart::Selection, 4, 9});
}

TEST(EditorContracts, ReadDescriptorsDifferOnlyInNamesDescriptionAndTarget) {
  const OperationDescriptor draft = build_editor_read_operation("editor.get_draft", "Draft text.", "editor_draft");
  const OperationDescriptor selection =
      build_editor_read_operation("editor.get_selection", "Selection text.", "editor_selection");
  const auto read_row = [](const char* id, const char* tool, const char* cli, const char* target) {
    return test_support::DescriptorRow{id,
                                       tool,
                                       cli,
                                       target,
                                       Effect::Read,
                                       ResultKind::EditorDraft,
                                       ResourceKind::EditorSession,
                                       MemoCitationEffect::None,
                                       false,
                                       false,
                                       "EditorReadRequest",
                                       "EditorDraftPage"};
  };
  test_support::expect_descriptor(
      draft, read_row("editor.get_draft", "editor_get_draft", "qlt editor get-draft", "editor_draft"));
  test_support::expect_descriptor(selection, read_row("editor.get_selection", "editor_get_selection",
                                                     "qlt editor get-selection", "editor_selection"));
  EXPECT_EQ(draft.description, "Draft text.");
  EXPECT_EQ(selection.description, "Selection text.");
  EXPECT_TRUE(draft.preconditions.empty());
  EXPECT_TRUE(selection.preconditions.empty());
  EXPECT_EQ(draft.input_schema, selection.input_schema);
  EXPECT_EQ(draft.output_schema, selection.output_schema);
  EXPECT_EQ(draft.normalise, selection.normalise);
  auto refused = draft.normalise(parse_case(R"({"memo_id":"m","limit":5})"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_path"], "limit");
}

}  // namespace
}  // namespace quillet::application_api_types
