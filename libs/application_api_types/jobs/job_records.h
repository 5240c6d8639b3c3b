// Durable jobs as the application API shows them: a job's kind,
// snapshot and detail, a page of jobs, and the requests that page, read and control one job. A job's `revision`
// versions it for its controls; the revision of its agent report (`report_revision` of the detail) is what
// report reads take, and the revision of its captured input (`task_input`) what input reads take.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/analysis/analysis_results.h"
#include "application_api_types/request_context/captured_context.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/shared/shared_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The execution kind a job was launched with.
enum class JobKind { Agent, Analysis };
const core::json::UnitEnumSpec& describe(const JobKind*);

// One job. Open; every key is written, null where a value is not given.
struct JobSnapshot {
  std::string job_id;
  std::string revision;
  std::string report_id;
  std::optional<std::string> memo_id;
  std::optional<JobKind> kind;
  JobState state = JobState::Awaiting;
  std::string created_at;
  std::optional<core::json::Size> queue_position;
  std::optional<std::string> phase;
  std::optional<std::string> error;
  bool cancellation_requested = false;
  std::optional<bool> pinned;
  std::optional<bool> control_available;
  bool report_available = false;
  bool operator==(const JobSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const JobSnapshot*);

struct JobPage {
  std::vector<JobSnapshot> items;
  std::optional<std::string> next_cursor;  // bound to the state filter of the listing that issued it
  bool operator==(const JobPage&) const = default;
};
const core::json::RecordSpec& describe(const JobPage*);

// One job with its current outcome: the snapshot's keys at the top level, then the report revision that report
// reads take, a finished analysis, the captured input's descriptor and the request context captured at launch.
// Open; every key is written, null where none.
struct JobDetail {
  JobSnapshot snapshot;
  std::optional<std::string> report_revision;
  std::optional<AnalysisCompletedResult> result;
  std::optional<JobInputSnapshot> task_input;
  std::optional<RequestContextSnapshot> request_context;
  bool operator==(const JobDetail&) const = default;
};
const core::json::RecordSpec& describe(const JobDetail*);

// jobs.list: a state filter, the jobs of one report, a page size without bound (the handler bounds it).
struct JobPageRequest {
  std::optional<JobState> state;
  std::optional<std::string> report_id;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const JobPageRequest&) const = default;
};
const core::json::RecordSpec& describe(const JobPageRequest*);

// jobs.get.
struct JobRequest {
  std::string job_id;
  bool operator==(const JobRequest&) const = default;
};
const core::json::RecordSpec& describe(const JobRequest*);

// jobs.cancel, jobs.pause and jobs.resume: the job at the control revision the caller read.
struct JobMutationRequest {
  std::string job_id;
  std::string expected_revision;
  std::string idempotency_key;
  bool operator==(const JobMutationRequest&) const = default;
};
const core::json::RecordSpec& describe(const JobMutationRequest*);

// jobs.set_pinned: true protects the queued task from automatic eviction, false removes the protection.
struct JobPinRequest {
  std::string job_id;
  std::string expected_revision;
  bool pinned = false;
  std::string idempotency_key;
  bool operator==(const JobPinRequest&) const = default;
};
const core::json::RecordSpec& describe(const JobPinRequest*);

}  // namespace quillet::application_api_types
