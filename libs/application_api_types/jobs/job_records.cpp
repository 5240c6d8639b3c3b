#include "application_api_types/jobs/job_records.h"

#include "application_api_types/jobs/job_submission.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kJobsModule = "jobs";
}

const json::RecordSpec& describe(const JobSubmissionResult*) {
  using R = JobSubmissionResult;
  static const auto spec = json::record<R>("JobSubmissionResult", json::open)
                               .api_module(kJobsModule)
                               .field<&R::operation_id>("operation_id")
                               .field<&R::status>("status")
                               .field<&R::job_id>("job_id")
                               .field<&R::report_id>("report_id")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const JobKind*) {
  static const auto spec = json::unit_enum<JobKind>("JobKind", {"agent", "analysis"}).api_module(kJobsModule);
  return spec;
}

const json::RecordSpec& describe(const JobSnapshot*) {
  using S = JobSnapshot;
  static const auto spec =
      json::record<S>("JobSnapshot", json::open)
          .api_module(kJobsModule)
          .field<&S::job_id>("job_id")
          .field<&S::revision>("revision")
          .field<&S::report_id>("report_id")
          .field<&S::memo_id>("memo_id")
          .field<&S::kind>("kind", json::defaulted,
                           json::doc("Original execution kind. Only analysis jobs provide jobs.result_read;\n"
                                     "jobs.get exposes the captured-input descriptor when one is retained."))
          .field<&S::state>("state")
          .field<&S::created_at>("created_at")
          .field<&S::queue_position>("queue_position")
          .field<&S::phase>("phase")
          .field<&S::error>("error")
          .field<&S::cancellation_requested>("cancellation_requested")
          .field<&S::pinned>("pinned", json::defaulted)
          .field<&S::control_available>("control_available", json::defaulted)
          .field<&S::report_available>(
              "report_available",
              json::doc("A removed report does not erase a launch receipt or authorize rerunning it."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const JobPage*) {
  static const auto spec = json::record<JobPage>("JobPage", json::open)
                               .api_module(kJobsModule)
                               .field<&JobPage::items>("items")
                               .field<&JobPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const JobDetail*) {
  using D = JobDetail;
  static const auto spec =
      json::record<D>("JobDetail", json::open)
          .api_module(kJobsModule)
          .field<&D::snapshot>("snapshot", json::flatten)
          .field<&D::report_revision>("report_revision", json::defaulted,
                                      json::doc("Completed agent report revision for reports.read.expected_revision.\n"
                                                "Null until that result is ready or if its report was removed.\n"
                                                "The top-level revision belongs to job controls, not report reads."))
          .field<&D::result>(
              "result",
              json::doc("Completed analysis with source provenance. Agent-report answers use report reads."))
          .field<&D::task_input>("task_input", json::defaulted)
          .field<&D::request_context>("request_context", json::defaulted)
          .build();
  return spec;
}

const json::RecordSpec& describe(const JobPageRequest*) {
  using R = JobPageRequest;
  static const auto spec = json::record<R>("JobPageRequest", json::closed)
                               .api_module(kJobsModule)
                               .field<&R::state>("state")
                               .field<&R::report_id>("report_id")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const JobRequest*) {
  static const auto spec = json::record<JobRequest>("JobRequest", json::closed)
                               .api_module(kJobsModule)
                               .field<&JobRequest::job_id>("job_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const JobMutationRequest*) {
  using R = JobMutationRequest;
  static const auto spec = json::record<R>("JobMutationRequest", json::closed)
                               .api_module(kJobsModule)
                               .field<&R::job_id>("job_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const JobPinRequest*) {
  using R = JobPinRequest;
  static const auto spec = json::record<R>("JobPinRequest", json::closed)
                               .api_module(kJobsModule)
                               .field<&R::job_id>("job_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::pinned>("pinned")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
