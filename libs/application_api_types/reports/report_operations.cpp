#include "application_api_types/reports/report_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/reports/report_records.h"

namespace quillet::application_api_types {

namespace {

OperationSpec report_read_spec(std::string_view id, std::string_view description, std::string_view target,
                               ResultKind kind) {
  return OperationSpec{id,   description, target, Effect::Read, kind, ResourceKind::Report,
                       MemoCitationEffect::None, false, false};
}

OperationSpec report_write_spec(std::string_view id, std::string_view description, ResultKind kind) {
  return OperationSpec{id,   description, "report", Effect::Write, kind, ResourceKind::Report,
                       MemoCitationEffect::None, true, true};
}

}  // namespace

std::vector<OperationDescriptor> build_report_operations() {
  constexpr std::string_view kList =
      "List live agent reports in creation order with bounded metadata, request/error search and memo/plan/status "
      "filters. Cursors bind the query and live report generation.";
  constexpr std::string_view kGet =
      "Read one live report's status, versions, ownership, unread/deferred flags and content sizes. Private "
      "interpreter context is excluded.";
  constexpr std::string_view kRead =
      "Read the retained result or public error through versioned UTF-8 byte ranges. length is a positive maximum "
      "up to256KiB; its end is clipped to EOF and a character boundary. Omitted length returns an "
      "escaped-frame-bounded prefix. Follow next_offset until null; revision is required.";
  constexpr std::string_view kMessages =
      "Read paginated message identities, roles, excerpts and sizes for one exact report, even when reports share a "
      "runtime session. Use reports.message_read for complete message content.";
  constexpr std::string_view kMessageRead =
      "Read one message of a versioned live report. length is a positive maximum up to256KiB, clipped to EOF and a "
      "UTF-8 boundary; follow next_offset until null. Report ID and message index determine ownership; no runtime "
      "session lookup.";
  constexpr std::string_view kMarkViewed =
      "Mark a versioned report and its feed entries as read. Preserves results, conversations and execution state; "
      "local read flags and the operation receipt commit together.";
  constexpr std::string_view kDelete =
      "Atomically remove one versioned completed or failed report and its feed entries, preserving its memo and "
      "plan. Linked jobs keep launch metadata but lose readable retained inputs and analysis results. Read any "
      "still-needed artifacts before deletion. Active execution must finish or be cancelled first.";

  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(7);
  descriptors.push_back(
      describe_operation(report_read_spec("reports.list", kList, "reports", ResultKind::ReportPage),
                         request_contract<ReportPageRequest>(), result_contract<ReportPage>()));
  descriptors.push_back(describe_operation(report_read_spec("reports.get", kGet, "report", ResultKind::Report),
                                           request_contract<ReportRequest>(), result_contract<ReportSnapshot>()));
  descriptors.push_back(describe_operation(report_read_spec("reports.read", kRead, "report", ResultKind::ReportText),
                                           request_contract<ReportTextRequest>(), result_contract<ReportText>()));
  descriptors.push_back(
      describe_operation(report_read_spec("reports.messages", kMessages, "report", ResultKind::ReportMessages),
                         request_contract<ReportMessagesRequest>(), result_contract<ReportMessages>()));
  descriptors.push_back(
      describe_operation(report_read_spec("reports.message_read", kMessageRead, "report", ResultKind::ReportText),
                         request_contract<ReportMessageTextRequest>(), result_contract<ReportText>()));
  descriptors.push_back(
      describe_operation(report_write_spec("reports.mark_viewed", kMarkViewed, ResultKind::ReportMutation),
                         request_contract<ReportMutationRequest>(), result_contract<ReportMutationResult>()));
  descriptors.push_back(describe_operation(report_write_spec("reports.delete", kDelete, ResultKind::ReportDeletion),
                                           request_contract<ReportMutationRequest>(),
                                           result_contract<ReportDeletionResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
