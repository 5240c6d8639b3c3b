// The published schemas of the request and result types against an independent validator (python3-jsonschema,
// installed by scripts/setup): every schema is a valid draft 2020-12 schema, the canonical arguments of a few
// requests satisfy their type's schema, and inputs the decoders refuse are refused by the schema too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/analysis/analysis_sources.h"
#include "application_api_types/core_types/attachment_list_request.h"
#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/core_types/document_read.h"
#include "application_api_types/core_types/page_request.h"
#include "application_api_types/core_types/record_conversions.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_receipts.h"
#include "application_api_types/core_types/write_requests.h"
#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/memo_deletion/memo_deletion.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/operation_results/result_reads.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/request_context/request_context_read.h"
#include "application_api_types/selections/selection_removal.h"
#include "application_api_types/semantic_search/semantic_search.h"
#include "application_api_types/shared_folders/shared_folders_request.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/process.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::parse_case;

// Reads the cases from standard input and prints one line per disagreement, then "checked <n>".
constexpr const char* kValidatorScript = R"(
import json, sys
from jsonschema import Draft202012Validator
cases = json.load(sys.stdin)
for case in cases:
    name = case["name"]
    try:
        Draft202012Validator.check_schema(case["schema"])
    except Exception as error:
        print(name + ": not a valid schema: " + str(error).splitlines()[0])
        continue
    validator = Draft202012Validator(case["schema"])
    for index, value in enumerate(case["valid"]):
        for error in validator.iter_errors(value):
            print("%s: canonical arguments %d refused: %s" % (name, index, error.message))
            break
    for index, value in enumerate(case["refused"]):
        if validator.is_valid(value):
            print("%s: refused input %d accepted by the schema" % (name, index))
print("checked %d" % len(cases))
)";

class SchemaCases {
 public:
  // A request type: its canonical arguments for `accepted` must satisfy its schema; `refused` must fail both.
  template <class T>
  void request(const std::vector<std::string>& accepted, const std::vector<std::string>& refused) {
    json::Json valid = json::Json::array();
    for (const std::string& text : accepted) {
      auto normalized = core::normalize_arguments<T>(parse_case(text));
      EXPECT_TRUE(normalized.has_value()) << text;
      if (normalized) valid.push_back(*normalized);
    }
    json::Json invalid = json::Json::array();
    for (const std::string& text : refused) {
      EXPECT_FALSE(core::normalize_arguments<T>(parse_case(text)).has_value()) << text;
      invalid.push_back(parse_case(text));
    }
    add<T>(std::move(valid), std::move(invalid));
  }

  // A result type: only its schema is checked.
  template <class T>
  void result() {
    add<T>(json::Json::array(), json::Json::array());
  }

  const json::Json& all() const { return cases_; }

 private:
  template <class T>
  void add(json::Json valid, json::Json refused) {
    cases_.push_back({{"name", json::spec_of<T>().name},
                      {"schema", json::root_schema<T>()},
                      {"valid", std::move(valid)},
                      {"refused", std::move(refused)}});
  }

  json::Json cases_ = json::Json::array();
};

SchemaCases request_and_result_cases() {
  SchemaCases cases;
  cases.request<MemoQueryRequest>(
      {"{}", R"([20,null,"plan"])", R"({"filters":{"kind":{"agent":null},"shared_folder_scope":["folders",["f"]]}})"},
      {R"({"page":1})", R"({"limit":-1})", R"({"filters":null})", R"({"filters":{"tag_ids":[1]}})"});
  cases.request<MemoCountRequest>({"{}", R"(["q"])"}, {R"({"limit":1})"});
  cases.request<PageRequest>({"{}", "[5,null,null]"}, {R"({"offset":0})", R"({"limit":"5"})"});
  cases.request<SemanticSearchRequest>({R"({"query":"x"})", R"(["x",null,null,[],[],{"kind":"local"},5,null])"},
                                       {"{}", R"({"query":"x","provider":"local"})"});
  cases.request<DocumentRequest>({R"({"memo_id":"m"})", R"(["m","processed"])"}, {R"({"memo_id":"m","offset":0})"});
  cases.request<RangeRequest>({R"({"memo_id":"m","expected_revision":"r","offset":0,"length":10})"},
                              {R"({"memo_id":"m","expected_revision":"r","offset":0})"});
  cases.request<ValidateRequest>(
      {R"({"memo_id":"m","expected_revision":"r","candidate":{"kind":"edit","replacements":[["a","b"]]}})"},
      {R"({"memo_id":"m","expected_revision":"r"})",
       R"({"memo_id":"m","expected_revision":"r","candidate":{"kind":"edit","markdown":"x"}})"});
  cases.request<EditRequest>({R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[]})"},
                             {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"});
  cases.request<ReplaceRequest>({R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","markdown":""})"},
                                {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","markdown":null})"});
  cases.request<DraftCommitRequest>({R"(["d","r","k"])"}, {R"({"memo_id":"d","note":1})"});
  cases.request<TextLayerSelectRequest>({R"(["d","r","k","processed"])"},
                                        {R"({"memo_id":"d","expected_revision":"r","idempotency_key":"k"})"});
  cases.request<PinRequest>({R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","pinned":true})"},
                            {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","pinned":"yes"})"});
  cases.request<DuplicateRequest>({R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"},
                                  {R"({"memo_id":"m","expected_revision":1,"idempotency_key":"k"})"});
  cases.request<MutationRequest>({R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"},
                                 {R"({"memo_id":"m","expected_revision":"r"})"});
  cases.request<MemoRequest>({R"(["m"])"}, {R"({"memo_id":"m","x":1})"});
  cases.request<OperationResultReadRequest>({R"({"operation_id":"o"})"}, {R"({"operation_id":"o","pointer":null})"});
  cases.request<JobResultReadRequest>({R"({"job_id":"j","offset":5})"}, {R"({"operation_id":"o"})"});
  cases.request<AttachmentListRequest>({R"({"memo_id":"m"})", R"(["m",10,null])"}, {R"({"memo_id":"m","limit":2.5})"});
  cases.request<SelectionRemoveManyRequest>(
      {R"({"memo_id":"m","expected_revision":"r","selection_ids":["s"],"related_policy":"reject","idempotency_key":"k",)"
       R"("document":{"candidate":{"kind":"replace","markdown":"x"}}})"},
      {R"({"memo_id":"m","expected_revision":"r","selection_ids":[],"related_policy":"keep","idempotency_key":"k"})"});
  cases.request<NotificationMutationRequest>({R"({"items":[["n","r"]],"idempotency_key":"k"})"},
                                             {R"({"items":[{"notification_id":"n"}],"idempotency_key":"k"})"});
  cases.request<MemoDeletePreviewRequest>({R"({"sources":[["m","keep"]]})"}, {"{}"});
  cases.request<MemoDeleteManyRequest>({R"([[["m","r","pipeline_records"]],"i","k"])"},
                                       {R"({"sources":[],"expected_impact_revision":"i"})"});
  cases.request<SharedFoldersRequest>({"{}", R"({"memo_ids":["a"]})"}, {R"({"memo_ids":["a"],"x":1})"});
  cases.request<RequestContextReadRequest>(
      {R"({"job_id":"j","expected_revision":"r","part":{"selection":null}})"},
      {R"({"job_id":"j"})", R"({"job_id":"j","expected_revision":"r","part":"x"})"});
  cases.request<EditorApplyRequest>(
      {R"({"target":{"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r"},)"
       R"("candidate":{"kind":"replace","markdown":"x"},"idempotency_key":"k"})"},
      {R"({"target":{"memo_id":"m"},"idempotency_key":"k"})"});
  cases.request<EditorSaveRequest>(
      {R"({"target":["m","source","e","d","r"],"idempotency_key":"k"})"},
      {R"({"target":{"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r",)"
       R"("revision":"x"},"idempotency_key":"k"})"});
  cases.request<EditorReadRequest>({R"({"memo_id":"m"})", R"({"memo_id":"m","expected_selection_revision":"s"})"},
                                   {R"({"memo_id":"m","limit":5})"});
  cases.request<MemoExportSource>({R"({"memo_id":"m","expected_revision":"r"})"},
                                  {R"({"memo_id":"m","expected_revision":"r","text_layer":null})"});
  cases.request<AnalysisSource>({R"({"memo_id":"m","expected_revision":"r"})"}, {R"({"memo_id":"m"})"});
  cases.request<PresselSource>({R"({"markdown":"# A"})"}, {R"({"memo_id":"m"})"});
  cases.request<LinkEndpointPrecondition>({R"({"memo_id":"m","expected_revision":"r"})"}, {R"({"memo_id":"m"})"});

  cases.result<MemoSnapshot>();
  cases.result<MemoPage>();
  cases.result<MemoCount>();
  cases.result<SemanticSearchPage>();
  cases.result<DocumentSnapshot>();
  cases.result<ValidationResult>();
  cases.result<MutationResult>();
  cases.result<DocumentEditResult>();
  cases.result<DocumentWriteResult>();
  cases.result<PlanSnapshot>();
  cases.result<TextLayerSelectionResult>();
  cases.result<MemoUpdateResult>();
  cases.result<OperationResultRead>();
  cases.result<JobResultRead>();
  cases.result<ExactEditCommitProof>();
  cases.result<BodyCommitProof>();
  cases.result<ListSelectionRow>();
  cases.result<MemoDeleteImpact>();
  cases.result<MemoDeleteManyResult>();
  cases.result<EditorOperationResult>();
  cases.result<EditorDraftPage>();
  cases.result<AnalysisSources>();
  return cases;
}

TEST(SchemaAgreement, IndependentValidatorAgreesWithTheDecoders) {
  const SchemaCases cases = request_and_result_cases();
  core::ChildOptions options;
  options.argv = {"python3", "-c", kValidatorScript};
  options.stdin_mode = core::Stdio::pipe;
  options.stdout_mode = core::Stdio::pipe;
  options.stderr_mode = core::Stdio::pipe;
  auto child = core::ChildProcess::spawn(options);
  ASSERT_TRUE(child.has_value()) << "python3 is needed (scripts/setup installs it)";
  ASSERT_TRUE(child->write_stdin(cases.all().dump()).has_value());
  child->close_stdin();

  std::vector<std::string> lines;
  while (auto line = child->read_stdout_line()) {
    if (!line->has_value()) break;
    lines.push_back(**line);
  }
  std::string errors;
  while (auto line = child->read_stderr_line()) {
    if (!line->has_value()) break;
    errors += **line + "\n";
  }
  auto status = child->wait();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(status->success()) << "python3-jsonschema is needed (scripts/setup installs it):\n" << errors;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "checked " + std::to_string(cases.all().size()));
  lines.pop_back();
  for (const std::string& disagreement : lines) ADD_FAILURE() << disagreement;
}

}  // namespace
}  // namespace quillet::application_api_types
