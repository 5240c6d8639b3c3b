#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/analysis/analysis_results.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/jobs/job_records.h"
#include "application_api_types/jobs/job_submission.h"
#include "application_api_types/reports/report_records.h"
#include "application_api_types/request_context/captured_context.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::parse_case;

// The job snapshot members of a job detail, without the braces, so that cases can add members around them.
constexpr const char* kJobMembers =
    R"("job_id":"j","revision":"r","report_id":"rep","state":"running","created_at":"t",)"
    R"("cancellation_requested":false,"report_available":true)";

std::string job_detail(const std::string& extra) {
  return extra.empty() ? core::concat({"{", kJobMembers, "}"}) : core::concat({"{", kJobMembers, ",", extra, "}"});
}

std::string request_context(const std::string& extra) {
  return core::concat({R"({"job_id":"j","revision":"c","captured_at":"t","presentation":)",
                      json::to_text(AppContextSnapshot{}), extra, "}"});
}

TEST(JobCodec, SubmissionReceiptSkipsUnknownKeysAndTakesAnyStatus) {
  const auto receipt =
      decode_case<JobSubmissionResult>(R"({"operation_id":"o","status":"queued","job_id":"j","report_id":"r","x":1})");
  EXPECT_EQ(receipt.status, "queued");
  EXPECT_EQ(json::write_compact(json::to_value(receipt)),
            R"({"job_id":"j","operation_id":"o","report_id":"r","status":"queued"})");
  EXPECT_EQ(decode_case<JobSubmissionResult>(R"(["o","committed","j","r"])"),
            (JobSubmissionResult{"o", "committed", "j", "r"}));
  test_support::expect_refusals<JobSubmissionResult>({
      {R"(["o","s","j"])", "invalid length 3, expected struct JobSubmissionResult with 4 elements", "."},
      {R"(["o","s","j","r",1])", "invalid length 5, expected fewer elements in array", "."},
      {R"("o")", "invalid type: string \"o\", expected struct JobSubmissionResult", "."},
  });
}

TEST(JobCodec, CompletedAnalysisReadsDefaultsAndRefusesItsClosedParts) {
  const auto result = decode_case<AnalysisCompletedResult>(
      R"({"status":"completed","operation_id":"o","coverage":"provided_sources","sources":[],"result":null,"x":1})");
  EXPECT_TRUE(result.inputs.empty());
  EXPECT_TRUE(result.result.is_null());
  // An empty input list is left out and reads back as empty.
  EXPECT_EQ(json::write_compact(json::to_value(result)),
            R"({"coverage":"provided_sources","operation_id":"o","result":null,"sources":[],"status":"completed"})");
  EXPECT_EQ(decode_case<AnalysisCompletedResult>(R"({"status":{"completed":null},"operation_id":"o","coverage":"c",)"
                                                 R"("sources":[["m","r","t","processed","d",4]],"result":1})")
                .sources.at(0)
                .byte_count.value,
            4u);
  test_support::expect_round_trip(AnalysisCompletedResult{
      AnalysisCompletionStatus::Completed, "o", "provided_inputs",
      {AnalysisProvenance{"m", "r", "t", TextLayer::Processed, "d", 3}}, {AnalysisInputProvenance{"n", "d", 2}},
      json::Json::array({1, "two"})});

  test_support::expect_refusals<AnalysisCompletedResult>({
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[],"inputs":null,"result":1})",
       "invalid type: null, expected a sequence", "inputs"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":[]})", "missing field `result`", "."},
      {R"({"operation_id":"o"})", "missing field `status`", "."},
      {R"({"status":{"completed":{}},"operation_id":"o","coverage":"c","sources":[],"result":1})",
       "invalid type: map, expected unit", "status.completed"},
      {R"({"status":"done","operation_id":"o","coverage":"c","sources":[],"result":1})",
       "unknown variant `done`, expected `completed`", "status"},
      {R"({"status":{},"operation_id":"o","coverage":"c","sources":[],"result":1})",
       "invalid value: map, expected map with a single key", "status"},
      {R"({"status":1,"operation_id":"o","coverage":"c","sources":[],"result":1})",
       "invalid type: integer `1`, expected string or map", "status"},
      {R"(["completed","o","c",[],[]])", "invalid length 5, expected struct AnalysisCompletedResult with 6 elements",
       "."},
      {R"(["completed","o","c",[]])", "invalid length 5, expected struct AnalysisCompletedResult with 6 elements",
       "."},
      {R"({"status":"completed","operation_id":"o","coverage":"c","sources":{},"result":1})",
       "invalid type: map, expected a sequence", "sources"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","result":1,)"
       R"("sources":[{"memo_id":"m","revision":"r","title":"t","text_layer":"source","content_digest":"d",)"
       R"("byte_count":1,"extra":0}]})",
       "unknown field `extra`, expected one of `memo_id`, `revision`, `title`, `text_layer`, `content_digest`, "
       "`byte_count`",
       "sources[0].extra"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","result":1,"sources":[],)"
       R"("inputs":[{"name":"n","content_digest":"d","byte_count":-1}]})",
       "invalid value: integer `-1`, expected usize", "inputs[0].byte_count"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","result":1,"sources":[],)"
       R"("inputs":[{"name":"n","content_digest":"d","byte_count":1,"size":1}]})",
       "unknown field `size`, expected one of `name`, `content_digest`, `byte_count`", "inputs[0].size"},
      {R"({"status":"completed","operation_id":"o","coverage":"c","result":1,"sources":[],"inputs":[["n","d"]]})",
       "invalid length 2, expected struct AnalysisInputProvenance with 3 elements", "inputs[0]"},
  });
}

TEST(JobCodec, EnumerationNamesMatchExactly) {
  test_support::expect_names_round_trip<JobState>();
  test_support::expect_names_round_trip<JobKind>();
  test_support::expect_refusals<JobState>({
      {R"("Running")",
       "unknown variant `Running`, expected one of `awaiting`, `running`, `paused`, `cancelling`, `completed`, "
       "`failed`, `interrupted`, `cancelled`, `unknown`",
       "."},
  });
  test_support::expect_refusals<JobKind>({
      {R"("job")", "unknown variant `job`, expected `agent` or `analysis`", "."},
  });
}

TEST(JobCodec, ReportTextNamesAndShapes) {
  test_support::expect_names_round_trip<ReportContent>();
  test_support::expect_refusals<ReportContent>({
      {R"("Result")", "unknown variant `Result`, expected `result` or `error`", "."},
      {R"({"result":null,"error":null})", "invalid value: map, expected map with a single key", "."},
      {R"(1)", "invalid type: integer `1`, expected string or map", "."},
  });
  test_support::expect_refusals<ReportText>({
      {R"(1)", "invalid type: integer `1`, expected struct ReportText", "."},
      {R"([])", "invalid length 0, expected struct ReportText with 10 elements", "."},
  });
  test_support::expect_refusals<ReportTextRequest>({
      {R"(1)", "invalid type: integer `1`, expected struct ReportTextRequest", "."},
  });
}

TEST(JobCodec, JobSnapshotWritesEveryKey) {
  const auto snapshot = decode_case<JobSnapshot>(core::concat({"{", kJobMembers, R"(,"other":1})"}));
  EXPECT_EQ(json::write_compact(json::to_value(snapshot)),
            R"({"cancellation_requested":false,"control_available":null,"created_at":"t","error":null,)"
            R"("job_id":"j","kind":null,"memo_id":null,"phase":null,"pinned":null,"queue_position":null,)"
            R"("report_available":true,"report_id":"rep","revision":"r","state":"running"})");
  test_support::expect_refusals<JobSnapshot>({
      {R"({"job_id":"j","revision":"r","report_id":"rep","state":"running","created_at":"t"})",
       "missing field `cancellation_requested`", "."},
      {core::concat({"{", kJobMembers, R"(,"queue_position":-1})"}), "invalid value: integer `-1`, expected usize",
       "queue_position"},
  });
}

TEST(JobCodec, JobDetailReadsItsMembersBesideTheFlattenedSnapshot) {
  const JobDetail bare = decode_case<JobDetail>(job_detail(""));
  EXPECT_EQ(decode_case<JobDetail>(job_detail(R"("task_input":null,"request_context":null,"report_revision":null)")),
            bare);
  EXPECT_FALSE(bare.task_input.has_value());
  EXPECT_FALSE(bare.request_context.has_value());
  // Keys of neither the detail nor the snapshot are ignored; optional snapshot members are none.
  EXPECT_EQ(decode_case<JobDetail>(job_detail(R"("unrelated":{"a":[1]})")), bare);
  EXPECT_EQ(bare.snapshot.state, JobState::Running);
  EXPECT_FALSE(bare.snapshot.pinned.has_value());

  // The task input in its positional form is the same record as its object form.
  const JobDetail positional =
      decode_case<JobDetail>(job_detail(R"("task_input":["j","rep","v",null,null,null,null,0,"h"])"));
  const JobDetail keyed = decode_case<JobDetail>(job_detail(
      R"("task_input":{"sha256":"h","byte_count":0,"revision":"v","report_id":"rep","job_id":"j"})"));
  ASSERT_TRUE(positional.task_input.has_value());
  EXPECT_EQ(positional, keyed);
  EXPECT_EQ(decode_case<JobDetail>(job_detail(R"("task_input":["j","rep","v",null,null,null,null,)"
                                              R"(18446744073709551615,"h"])"))
                .task_input->byte_count,
            18446744073709551615u);
  // The request context without document input has none.
  const JobDetail context =
      decode_case<JobDetail>(job_detail(core::concat({R"("request_context":)", request_context("")})));
  ASSERT_TRUE(context.request_context.has_value());
  EXPECT_FALSE(context.request_context->document_input.has_value());
  // A state given as a single-key object with an empty object is taken from the flattened members.
  const std::string running_by_object =
      R"({"job_id":"j","revision":"r","report_id":"rep","state":{"running":{}},"created_at":"t",)"
      R"("cancellation_requested":false,"report_available":true})";
  EXPECT_EQ(decode_case<JobDetail>(running_by_object).snapshot.state, JobState::Running);
  test_support::expect_round_trip(context);
}

TEST(JobCodec, JobDetailRefusals) {
  const std::string nine_short = R"("task_input":["j","rep","v",null,null,null,null,0])";
  test_support::expect_refusals<JobDetail>({
      {job_detail(nine_short), "invalid length 8, expected struct JobInputSnapshot with 9 elements", "task_input"},
      {job_detail(R"("task_input":["j","rep","v",null,null,null,null,0,"h",1])"),
       "invalid length 10, expected fewer elements in array", "task_input"},
      {job_detail(R"("task_input":{"job_id":"j","report_id":"rep","revision":"v","byte_count":0,"sha256":"h","x":1})"),
       "unknown field `x`, expected one of `job_id`, `report_id`, `revision`, `source_memo_id`, `source_revision`, "
       "`source_plan_id`, `source_plan_revision`, `byte_count`, `sha256`",
       "task_input.x"},
      {job_detail(R"("task_input":"x")"), "invalid type: string \"x\", expected struct JobInputSnapshot",
       "task_input"},
      {job_detail(R"("task_input":{"job_id":"j","report_id":"rep","revision":"v","byte_count":12.5,"sha256":"h"})"),
       "invalid type: floating point `12.5`, expected u64", "task_input.byte_count"},
      {job_detail(R"("task_input":{"job_id":"j","report_id":"rep","revision":"v","byte_count":-1,"sha256":"h"})"),
       "invalid value: integer `-1`, expected u64", "task_input.byte_count"},
      {job_detail(R"("task_input":{"job_id":"j","report_id":"rep","revision":1,"byte_count":0,"sha256":"h"})"),
       "invalid type: integer `1`, expected a string", "task_input.revision"},
      {job_detail(core::concat({R"("request_context":)", request_context(R"(,"x":1)")})),
       "unknown field `x`, expected one of `job_id`, `revision`, `captured_at`, `presentation`, `document_input`, "
       "`selection_input`",
       "request_context.x"},
      {job_detail(R"("request_context":{"job_id":"j","revision":"c","captured_at":"t"})"),
       "missing field `presentation`", "request_context"},
      {job_detail(R"("request_context":[])"),
       "invalid length 0, expected struct RequestContextSnapshot with 6 elements", "request_context"},
      {job_detail(R"("request_context":1)"), "invalid type: integer `1`, expected struct RequestContextSnapshot",
       "request_context"},
      {job_detail(R"("report_revision":7)"), "invalid type: integer `7`, expected a string", "report_revision"},
      {R"({"job_id":"j"})", "missing field `revision`", "."},
      // The detail's own members are read before the snapshot's missing fields are reported.
      {R"({"job_id":"j","task_input":[]})", "invalid length 0, expected struct JobInputSnapshot with 9 elements",
       "task_input"},
      {R"([])", "invalid type: sequence, expected struct JobDetail", "."},
      {R"("j")", "invalid type: string \"j\", expected struct JobDetail", "."},
      {R"(null)", "invalid type: null, expected struct JobDetail", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
