// A job's detail as jobs.get answers it: the job itself, the report revision, the completed analysis, the
// captured task input and the request context, read from a JSON value.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/jobs/job_records.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

// The members of a running job, without braces, so that a case can add members beside them.
constexpr const char* kJobDetailMembers =
    R"("job_id":"j","revision":"jr","report_id":"p","state":"running","created_at":"t",)"
    R"("cancellation_requested":false,"report_available":true)";

std::string job_detail_with(const std::string& more) {
  return core::concat({"{", kJobDetailMembers, more.empty() ? "" : ",", more, "}"});
}

constexpr const char* kTaskInput =
    R"({"job_id":"j","report_id":"p","revision":"ir","byte_count":3,"sha256":"h"})";
constexpr const char* kPresentation = R"({"state":"no_document","candidates":[]})";

TEST(JobDetailCodec, OwnMembersDefaultToNone) {
  const JobDetail bare = test_support::decode_case<JobDetail>(job_detail_with(""));
  EXPECT_EQ(bare.snapshot.job_id, "j");
  EXPECT_EQ(bare.snapshot.state, JobState::Running);
  EXPECT_EQ(bare.report_revision, std::nullopt);
  EXPECT_EQ(bare.result, std::nullopt);
  EXPECT_EQ(bare.task_input, std::nullopt);
  EXPECT_EQ(bare.request_context, std::nullopt);
  EXPECT_EQ(test_support::decode_case<JobDetail>(job_detail_with(R"("report_revision":null,"note":"kept out")")),
            bare);
  EXPECT_EQ(test_support::decode_case<JobDetail>(job_detail_with(R"("report_revision":"rr")")).report_revision,
            "rr");
}

TEST(JobDetailCodec, TaskInputSourcesNullOrAbsent) {
  const JobInputSnapshot expected{"j", "p", "ir", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, "h"};
  EXPECT_EQ(test_support::decode_case<JobDetail>(job_detail_with(std::string("\"task_input\":") + kTaskInput))
                .task_input,
            expected);
  EXPECT_EQ(test_support::decode_case<JobDetail>(job_detail_with(
                                                     R"("task_input":{"job_id":"j","report_id":"p","revision":"ir",)"
                                                     R"("source_memo_id":null,"source_revision":null,)"
                                                     R"("byte_count":3,"sha256":"h"})"))
                .task_input,
            expected);
  EXPECT_EQ(test_support::decode_case<JobDetail>(
                job_detail_with(R"("task_input":["j","p","ir","m","mr","pl","plr",18446744073709551615,"h"])"))
                .task_input,
            (JobInputSnapshot{"j", "p", "ir", "m", "mr", "pl", "plr", 18446744073709551615ULL, "h"}));
}

TEST(JobDetailCodec, RequestContextInputsNullOrAbsent) {
  const JobDetail detail = test_support::decode_case<JobDetail>(
      job_detail_with(std::string(R"("request_context":{"job_id":"j","revision":"cr","captured_at":"t",)") +
                      R"("presentation":)" + kPresentation + R"(,"document_input":null})"));
  ASSERT_TRUE(detail.request_context.has_value());
  EXPECT_EQ(detail.request_context->captured_at, "t");
  EXPECT_EQ(detail.request_context->document_input, std::nullopt);
  EXPECT_EQ(detail.request_context->selection_input, std::nullopt);
  const JobDetail from_array = test_support::decode_case<JobDetail>(job_detail_with(
      std::string(R"("request_context":["j","cr","t",)") + kPresentation + R"(,[12,"ab"],null])"));
  ASSERT_TRUE(from_array.request_context.has_value());
  EXPECT_EQ(from_array.request_context->document_input, (CapturedTextSummary{12, "ab"}));
}

TEST(JobDetailCodec, Refusals) {
  const std::string presentation = kPresentation;
  test_support::expect_refusals<JobDetail>({
      {job_detail_with(R"("report_revision":7)"), "invalid type: integer `7`, expected a string", "report_revision"},
      {job_detail_with(R"("task_input":{"job_id":"j","report_id":"p","revision":"ir","byte_count":3,)"
                       R"("sha256":"h","note":"x"})"),
       "unknown field `note`, expected one of `job_id`, `report_id`, `revision`, `source_memo_id`, "
       "`source_revision`, `source_plan_id`, `source_plan_revision`, `byte_count`, `sha256`",
       "task_input.note"},
      {job_detail_with(R"("task_input":{"job_id":"j","report_id":"p","revision":"ir","byte_count":-1,"sha256":"h"})"),
       "invalid value: integer `-1`, expected u64", "task_input.byte_count"},
      {job_detail_with(R"("task_input":{"job_id":"j","report_id":"p","revision":"ir","byte_count":1.0,"sha256":"h"})"),
       "invalid type: floating point `1.0`, expected u64", "task_input.byte_count"},
      {job_detail_with(R"("task_input":{"job_id":"j","report_id":"p","revision":"ir","sha256":"h"})"),
       "missing field `byte_count`", "task_input"},
      {job_detail_with(R"("task_input":["j","p","ir",null,null,null,null,3])"),
       "invalid length 8, expected struct JobInputSnapshot with 9 elements", "task_input"},
      {job_detail_with(R"("task_input":["j","p","ir",null,null,null,null,3,"h",1])"),
       "invalid length 10, expected fewer elements in array", "task_input"},
      {job_detail_with(R"("task_input":"x")"), "invalid type: string \"x\", expected struct JobInputSnapshot",
       "task_input"},
      {job_detail_with(R"("request_context":{"job_id":"j","revision":"cr","captured_at":"t"})"),
       "missing field `presentation`", "request_context"},
      {job_detail_with(R"("request_context":{})"), "missing field `job_id`", "request_context"},
      {job_detail_with(R"("request_context":{"job_id":"j","revision":"cr","captured_at":"t","presentation":null})"),
       "invalid type: null, expected struct AppContextSnapshot", "request_context.presentation"},
      {job_detail_with(R"("request_context":["j","cr","t",)" + presentation + "]"),
       "invalid length 4, expected struct RequestContextSnapshot with 6 elements", "request_context"},
      {job_detail_with(R"("request_context":["j","cr","t",)" + presentation + ",null,null,1]"),
       "invalid length 7, expected fewer elements in array", "request_context"},
      {job_detail_with(R"("request_context":{"job_id":"j","revision":"cr","captured_at":"t","presentation":)" +
                       presentation + R"(,"document_input":null,"extra":1})"),
       "unknown field `extra`, expected one of `job_id`, `revision`, `captured_at`, `presentation`, "
       "`document_input`, `selection_input`",
       "request_context.extra"},
      {job_detail_with(R"("request_context":"x")"),
       "invalid type: string \"x\", expected struct RequestContextSnapshot", "request_context"},
      {job_detail_with(R"("result":5)"), "invalid type: integer `5`, expected struct AnalysisCompletedResult",
       "result"},
      {"[]", "invalid type: sequence, expected struct JobDetail", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
