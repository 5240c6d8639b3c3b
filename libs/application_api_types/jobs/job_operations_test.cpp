#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "application_api_types/jobs/job_operations.h"
#include "application_api_types/jobs/job_records.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(JobOperations, ElevenEntriesInOrder) {
  using E = Effect;
  using K = ResultKind;
  using R = ResourceKind;
  constexpr auto kNone = MemoCitationEffect::None;
  test_support::expect_descriptor_cases(
      build_job_operations(),
      {
          {"agents.run", "job", E::Execute, K::JobSubmission, std::nullopt, kNone, false, true, 2, "AgentRunRequest",
           "JobSubmissionResult"},
          {"agents.correct", "job", E::Execute, K::JobSubmission, std::nullopt, kNone, true, true, 1,
           "AgentCorrectionRequest", "JobSubmissionResult"},
          {"agents.cancel", "job", E::Execute, K::JobSubmission, std::nullopt, kNone, true, true, 1,
           "ReportMutationRequest", "JobSubmissionResult"},
          {"jobs.list", "jobs", E::Read, K::JobPage, R::Job, kNone, false, false, 0, "JobPageRequest", "JobPage"},
          {"jobs.get", "job", E::Read, K::Job, R::Job, kNone, false, false, 0, "JobRequest", "JobDetail"},
          {"jobs.result_read", "job", E::Read, K::JobResultRead, std::nullopt, kNone, false, false, 0,
           "JobResultReadRequest", "JobResultRead"},
          {"jobs.input_read", "task_input", E::Read, K::JobInputRead, R::TaskInput, kNone, true, false, 0,
           "JobInputReadRequest", "JobInputReadResult"},
          {"jobs.cancel", "job", E::Execute, K::JobSubmission, std::nullopt, kNone, true, true, 1,
           "JobMutationRequest", "JobSubmissionResult"},
          {"jobs.pause", "job", E::Execute, K::JobSubmission, std::nullopt, kNone, true, true, 1, "JobMutationRequest",
           "JobSubmissionResult"},
          {"jobs.resume", "job", E::Execute, K::JobSubmission, std::nullopt, kNone, true, true, 1,
           "JobMutationRequest", "JobSubmissionResult"},
          {"jobs.set_pinned", "job", E::Execute, K::JobSubmission, std::nullopt, kNone, true, true, 1, "JobPinRequest",
           "JobSubmissionResult"},
      });
}

TEST(JobOperations, PreconditionsNameWhatEachCallAddresses) {
  const auto ops = build_job_operations();
  const json::Json run = json::to_value(ops[0].preconditions);
  EXPECT_EQ(run, (json::Json::array({{{"kind", "memo"},
                                      {"id_path", "/target/memo_id"},
                                      {"revision_path", "/target/expected_revision"},
                                      {"revision_role", "current"},
                                      {"owner_path", nullptr}},
                                     {{"kind", "plan"},
                                      {"id_path", "/target/plan_id"},
                                      {"revision_path", "/target/expected_plan_revision"},
                                      {"revision_role", "current"},
                                      {"owner_path", "/target/memo_id"}}})));
  // agents.cancel guards the report, jobs.cancel the job.
  EXPECT_EQ(json::to_value(ops[2].preconditions)[0]["kind"], "report");
  EXPECT_EQ(json::to_value(ops[2].preconditions)[0]["id_path"], "/report_id");
  EXPECT_EQ(json::to_value(ops[7].preconditions)[0]["kind"], "job");
  EXPECT_EQ(json::to_value(ops[7].preconditions)[0]["id_path"], "/job_id");
  EXPECT_EQ(ops[5].tool_name, "jobs_result_read");
  EXPECT_EQ(ops[5].cli_command, "qlt jobs result-read");
  EXPECT_EQ(ops[10].cli_command, "qlt jobs set-pinned");
  // The three controls differ only in what derives from the id and the description.
  const OperationDescriptor resume = job_control_operation("jobs.resume", ops[9].description);
  EXPECT_EQ(write_descriptor_json(resume), write_descriptor_json(ops[9]));
  EXPECT_EQ(ops[7].input_schema, ops[8].input_schema);
  EXPECT_FALSE(ops[7].output_schema.contains("additionalProperties"));
  const std::size_t lengths[] = {417, 310, 189, 203, 366, 688, 472, 189, 200, 242, 208};
  for (std::size_t k = 0; k < ops.size(); ++k) EXPECT_EQ(ops[k].description.size(), lengths[k]) << ops[k].id;
}

TEST(JobRecords, SnapshotAndDetailSchemas) {
  const json::Json snapshot = json::root_schema<JobSnapshot>();
  const json::Json required = json::Json::array(
      {"job_id", "revision", "report_id", "state", "created_at", "cancellation_requested", "report_available"});
  EXPECT_EQ(snapshot["required"], required);
  EXPECT_FALSE(snapshot.contains("additionalProperties"));
  for (const char* key : {"kind", "pinned", "control_available"}) EXPECT_EQ(snapshot["properties"][key]["default"], nullptr) << key;
  EXPECT_FALSE(snapshot["properties"]["memo_id"].contains("default"));
  EXPECT_EQ(snapshot["properties"]["kind"]["description"],
            "Original execution kind. Only analysis jobs provide jobs.result_read;\n"
            "jobs.get exposes the captured-input descriptor when one is retained.");
  EXPECT_EQ(snapshot["$defs"]["JobState"]["enum"].size(), 9u);
  EXPECT_EQ(json::spec_of<JobState>().identity, "application_api_types::jobs::JobState");

  const json::Json detail = json::root_schema<JobDetail>();
  EXPECT_EQ(detail["required"], required);
  EXPECT_EQ(detail["properties"].size(), 18u);
  EXPECT_FALSE(detail.contains("additionalProperties"));
  for (const char* key : {"report_revision", "task_input", "request_context"})
    EXPECT_EQ(detail["properties"][key]["default"], nullptr) << key;
  EXPECT_FALSE(detail["properties"]["result"].contains("default"));
  EXPECT_EQ(detail["properties"]["result"]["description"],
            "Completed analysis with source provenance. Agent-report answers use report reads.");
  EXPECT_TRUE(detail["$defs"].contains("AnalysisCompletedResult"));
  EXPECT_TRUE(detail["$defs"].contains("JobInputSnapshot"));
  EXPECT_EQ(detail["properties"]["request_context"]["anyOf"][0], (json::Json{{"$ref", "#/$defs/RequestContextSnapshot"}}));
}

TEST(JobRecords, DetailWritesEveryKeyAtTheTopLevel) {
  JobDetail detail;
  detail.snapshot.job_id = "j";
  detail.snapshot.state = JobState::Running;
  const json::Json written = json::to_value(detail);
  EXPECT_EQ(written.size(), 18u);
  EXPECT_FALSE(written.contains("snapshot"));
  EXPECT_EQ(written["job_id"], "j");
  EXPECT_EQ(written["state"], "running");
  for (const char* key : {"report_revision", "result", "task_input", "request_context", "kind", "pinned"})
    EXPECT_EQ(written[key], nullptr) << key;
  // A detail read back from its JSON keeps every member.
  detail.report_revision = "rv";
  detail.request_context = RequestContextSnapshot{};
  detail.request_context->job_id = "j";
  EXPECT_EQ(json::decode_value<JobDetail>(json::to_value(detail)).value(), detail);
  EXPECT_EQ(json::to_value(JobPage{{}, std::nullopt}), (json::Json{{"items", json::Json::array()}, {"next_cursor", nullptr}}));
}

}  // namespace
}  // namespace quillet::application_api_types
