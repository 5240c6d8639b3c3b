#include "application_api_types/jobs/job_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/jobs/agent_requests.h"
#include "application_api_types/jobs/job_records.h"
#include "application_api_types/jobs/job_submission.h"
#include "application_api_types/operation_results/result_reads.h"
#include "application_api_types/reports/report_records.h"
#include "application_api_types/shared/shared_records.h"

namespace quillet::application_api_types {

namespace {

OperationSpec job_submission_spec(std::string_view id, std::string_view description, bool requires_revision) {
  return OperationSpec{id,   description, "job", Effect::Execute, ResultKind::JobSubmission, std::nullopt,
                       MemoCitationEffect::None, requires_revision, true};
}

OperationSpec job_read_spec(std::string_view id, std::string_view description, std::string_view target,
                            ResultKind kind, std::optional<ResourceKind> resource, bool requires_revision) {
  return OperationSpec{id, description, target, Effect::Read, kind, resource, MemoCitationEffect::None,
                       requires_revision, false};
}

}  // namespace

OperationDescriptor job_control_operation(std::string_view id, std::string_view description) {
  return describe_operation(job_submission_spec(id, description, true), request_contract<JobMutationRequest>(),
                            result_contract<JobSubmissionResult>());
}

std::vector<OperationDescriptor> build_job_operations() {
  constexpr std::string_view kRun =
      "Persist a complete instruction and launch receipt before submitting one agent report to the existing queue. "
      "Optional saved memo/agent-plan targets require current revisions. An empty instruction executes that "
      "target's captured task. Large explicit or memo-derived text is retained in full and presented through "
      "jobs.get.task_input and jobs.input_read. Poll jobs.get and read reports; retries never create another run.";
  constexpr std::string_view kCorrect =
      "Continue a versioned report with its retained interpreter context and complete follow-up instruction. Large "
      "follow-ups use immutable captured input with fresh prompt-presentation coverage. A report with "
      "queued/running work cannot start another execution. The launch intent and receipt commit before "
      "enqueueing.";
  constexpr std::string_view kAgentCancel =
      "Request cancellation of a versioned agent report execution. Queued work is removed; running work observes "
      "the existing abort flag. The durable request is distinct from the eventual outcome.";
  constexpr std::string_view kList =
      "List durable agent launch intents with state computed from the existing queue and retained reports. This "
      "catalogue currently contains agent-report jobs. Cursors bind the state filter and live generation.";
  constexpr std::string_view kGet =
      "Read a durable job and its current queue/report outcome, including completed corpus analysis with versioned "
      "source provenance. For a ready agent answer, pass report_id and report_revision to reports.read; revision "
      "belongs to job controls. Interrupted work is retained for explicit correction, never silently relaunched; a "
      "deleted report makes its result unavailable.";
  constexpr std::string_view kResultRead =
      "Read a field or page of an available completed analysis job result without running it again. jobs.get shows "
      "readiness; a submission receipt only acknowledges launch. pointer selects the completed analysis payload "
      "(for example /result/summary or /result/partial_results); empty selects the whole payload. Strings return "
      "text, other values compact JSON. Default length2048/max8192 UTF-8 bytes; serialized response also "
      "fits8192 bytes. Continue using next_offset and expected_revision=result_revision; offset>0 requires it. The "
      "payload revision is independent of queue metadata. Earlier results survive report continuation; deleted "
      "reports are unavailable. No file paths or model invocation.";
  constexpr std::string_view kInputRead =
      "Read immutable captured task text using the input revision from jobs.get.task_input. UTF-8 byte ranges "
      "default to 16 KiB and allow at most 64 KiB per response. Follow next_offset only while non-null; null marks "
      "end of input even when complete=false. complete means this single response contains the entire input. "
      "Explicit text has null source memo/revision; memo-derived text carries frozen provenance, never a current "
      "memo version. Deleted owners/reports are unavailable.";
  constexpr std::string_view kCancel =
      "Request cancellation of one versioned agent job through its report and the existing queue. A repeated key "
      "returns the same receipt; cancellation is not claimed until the worker has stopped.";
  constexpr std::string_view kPause =
      "Accept a versioned pause request for queued or running agent/analysis work through the existing native "
      "queue. Poll jobs.get for the actual outcome. Replaying a receipt never pauses later resumed work.";
  constexpr std::string_view kResume =
      "Accept a versioned resume request for an existing paused agent/analysis queue task. Readmission restores the "
      "same execution checkpoint. Interrupted work after restart requires explicit correction. Receipt replay never "
      "restarts completed work.";
  constexpr std::string_view kSetPinned =
      "Protect or unprotect a versioned queued agent/analysis task from automatic scheduler eviction. Pinning does "
      "not change priority. Poll jobs.get for actual state; old receipt replay never undoes later controls.";

  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(11);
  descriptors.push_back(describe_operation(job_submission_spec("agents.run", kRun, false),
                                           request_contract<AgentRunRequest>(), result_contract<JobSubmissionResult>()));
  descriptors.push_back(describe_operation(job_submission_spec("agents.correct", kCorrect, true),
                                           request_contract<AgentCorrectionRequest>(),
                                           result_contract<JobSubmissionResult>()));
  descriptors.push_back(describe_operation(job_submission_spec("agents.cancel", kAgentCancel, true),
                                           request_contract<ReportMutationRequest>(),
                                           result_contract<JobSubmissionResult>()));
  descriptors.push_back(
      describe_operation(job_read_spec("jobs.list", kList, "jobs", ResultKind::JobPage, ResourceKind::Job, false),
                         request_contract<JobPageRequest>(), result_contract<JobPage>()));
  descriptors.push_back(
      describe_operation(job_read_spec("jobs.get", kGet, "job", ResultKind::Job, ResourceKind::Job, false),
                         request_contract<JobRequest>(), result_contract<JobDetail>()));
  descriptors.push_back(describe_operation(
      job_read_spec("jobs.result_read", kResultRead, "job", ResultKind::JobResultRead, std::nullopt, false),
      request_contract<JobResultReadRequest>(), result_contract<JobResultRead>()));
  descriptors.push_back(describe_operation(job_read_spec("jobs.input_read", kInputRead, "task_input",
                                                         ResultKind::JobInputRead, ResourceKind::TaskInput, true),
                                           request_contract<JobInputReadRequest>(),
                                           result_contract<JobInputReadResult>()));
  descriptors.push_back(job_control_operation("jobs.cancel", kCancel));
  descriptors.push_back(job_control_operation("jobs.pause", kPause));
  descriptors.push_back(job_control_operation("jobs.resume", kResume));
  descriptors.push_back(describe_operation(job_submission_spec("jobs.set_pinned", kSetPinned, true),
                                           request_contract<JobPinRequest>(), result_contract<JobSubmissionResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
