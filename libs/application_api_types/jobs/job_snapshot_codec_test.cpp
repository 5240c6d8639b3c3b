// The JSON form of a job snapshot, as a value and as the compact text the jobs API stores, and the names of
// the job and queue task enumerations.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/jobs/job_records.h"
#include "application_api_types/queue/queue_records.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr std::string_view kBareJob =
    R"({"job_id":"j","revision":"1","report_id":"rep","memo_id":null,"kind":null,"state":"awaiting",)"
    R"("created_at":"c","queue_position":null,"phase":null,"error":null,"cancellation_requested":false,)"
    R"("pinned":null,"control_available":null,"report_available":true})";

std::string job_with(std::string_view extra) {
  std::string text = R"({"job_id":"j","revision":"1","report_id":"rep","state":"awaiting","created_at":"c",)"
                     R"("cancellation_requested":false,"report_available":true)";
  if (!extra.empty()) text += "," + std::string(extra);
  return text + "}";
}

TEST(JobSnapshotCodec, AcceptedSnapshots) {
  for (const std::string& input : {job_with(""), job_with(R"("kind":null,"owner":"x")"), std::string(kBareJob),
                                   std::string(R"(["j","1","rep",null,null,"awaiting","c",null,null,null,false,)"
                                               R"(null,null,true])")}) {
    SCOPED_TRACE(input);
    const auto job = decode_case<JobSnapshot>(input);
    EXPECT_EQ(json::to_text(job), kBareJob);
    EXPECT_EQ(json::to_value(job).size(), 14u);
    auto again = json::decode_value<JobSnapshot>(json::to_value(job));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, job);
  }
  EXPECT_EQ(decode_case<JobSnapshot>(job_with(R"("kind":"agent")")).kind, JobKind::Agent);
  EXPECT_EQ(decode_case<JobSnapshot>(job_with(R"("kind":{"agent":null})")).kind, JobKind::Agent);

  const auto paused =
      decode_case<JobSnapshot>(job_with(R"("kind":"analysis","state":"paused","memo_id":"m","queue_position":2)"));
  EXPECT_EQ(json::to_text(paused),
            R"({"job_id":"j","revision":"1","report_id":"rep","memo_id":"m","kind":"analysis","state":"paused",)"
            R"("created_at":"c","queue_position":2,"phase":null,"error":null,"cancellation_requested":false,)"
            R"("pinned":null,"control_available":null,"report_available":true})");

  EXPECT_EQ(json::to_value(JobState::Cancelling), "cancelling");
  EXPECT_EQ(json::to_value(JobState::Unknown), "unknown");
  EXPECT_EQ(json::to_value(QueueTaskKind::Text), "text");
  EXPECT_EQ(json::to_value(QueueTaskKind::Agent), "agent");
}

TEST(JobSnapshotCodec, RefusedSnapshots) {
  expect_refusals<JobSnapshot>({
      {job_with(R"("kind":"Agent")"), "unknown variant `Agent`, expected `agent` or `analysis`", "kind"},
      {job_with(R"("state":{"running":null,"paused":null})"), "invalid value: map, expected map with a single key",
       "state"},
      {job_with(R"("state":{"running":true})"), "invalid type: boolean `true`, expected unit", "state.running"},
      {job_with(R"("state":null)"), "invalid type: null, expected string or map", "state"},
      {job_with(R"("state":"done")"),
       "unknown variant `done`, expected one of `awaiting`, `running`, `paused`, `cancelling`, `completed`, "
       "`failed`, `interrupted`, `cancelled`, `unknown`",
       "state"},
      {job_with(R"("queue_position":-1)"), "invalid value: integer `-1`, expected usize", "queue_position"},
      {job_with(R"("queue_position":1.5)"), "invalid type: floating point `1.5`, expected usize", "queue_position"},
      {job_with(R"("queue_position":true)"), "invalid type: boolean `true`, expected usize", "queue_position"},
      {job_with(R"("report_available":"yes")"), "invalid type: string \"yes\", expected a boolean",
       "report_available"},
      {R"({"job_id":"j","revision":"1","report_id":"rep","created_at":"c","cancellation_requested":false})",
       "missing field `state`", "."},
      {R"(["j","1","rep",null])", "invalid length 5, expected struct JobSnapshot with 14 elements", "."},
      {R"(["j","1","rep"])", "invalid length 3, expected struct JobSnapshot with 14 elements", "."},
      {R"(["j","1","rep",null,null,"awaiting","c",null,null,null,false,null,null,true,1])",
       "invalid length 15, expected fewer elements in array", "."},
      {R"("j")", "invalid type: string \"j\", expected struct JobSnapshot", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
