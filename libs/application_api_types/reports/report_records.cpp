#include "application_api_types/reports/report_records.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kReportsModule = "reports";
}

const json::UnitEnumSpec& describe(const ReportContent*) {
  static const auto spec =
      json::unit_enum<ReportContent>("ReportContent", {"result", "error"}).api_module(kReportsModule);
  return spec;
}

const json::RecordSpec& describe(const ReportPageRequest*) {
  using R = ReportPageRequest;
  static const auto spec = json::record<R>("ReportPageRequest", json::closed)
                               .api_module(kReportsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::plan_id>("plan_id")
                               .field<&R::query>("query")
                               .field<&R::status>("status")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportPage*) {
  static const auto spec = json::record<ReportPage>("ReportPage", json::open)
                               .api_module(kReportsModule)
                               .field<&ReportPage::items>("items")
                               .field<&ReportPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportRequest*) {
  static const auto spec = json::record<ReportRequest>("ReportRequest", json::closed)
                               .api_module(kReportsModule)
                               .field<&ReportRequest::report_id>("report_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportTextRequest*) {
  using R = ReportTextRequest;
  static const auto spec =
      json::record<R>("ReportTextRequest", json::closed)
          .api_module(kReportsModule)
          .field<&R::report_id>("report_id")
          .field<&R::expected_revision>(
              "expected_revision", json::doc("Use reports.get.revision or jobs.get.report_revision, never jobs.get.revision."))
          .field<&R::content>("content", json::defaulted)
          .field<&R::offset>("offset", json::defaulted)
          .field<&R::length>("length", json::doc("Exact UTF-8 byte range, or a bounded prefix when omitted."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const ReportMessagesRequest*) {
  using R = ReportMessagesRequest;
  static const auto spec = json::record<R>("ReportMessagesRequest", json::closed)
                               .api_module(kReportsModule)
                               .field<&R::report_id>("report_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportMessageTextRequest*) {
  using R = ReportMessageTextRequest;
  static const auto spec = json::record<R>("ReportMessageTextRequest", json::closed)
                               .api_module(kReportsModule)
                               .field<&R::report_id>("report_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::message_index>("message_index")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportMutationRequest*) {
  using R = ReportMutationRequest;
  static const auto spec = json::record<R>("ReportMutationRequest", json::closed)
                               .api_module(kReportsModule)
                               .field<&R::report_id>("report_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportMutationResult*) {
  using R = ReportMutationResult;
  static const auto spec =
      json::record<R>("ReportMutationResult", json::open)
          .api_module(kReportsModule)
          .field<&R::operation_id>("operation_id")
          .field<&R::status>("status")
          .field<&R::report>("report")
          .field<&R::affected_ids>("affected_ids",
                                   json::doc("Changed report IDs, not memo owners. Historical receipts may be empty;\n"
                                             "report.report_id still identifies the changed report."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const ReportDeletionResult*) {
  using R = ReportDeletionResult;
  static const auto spec =
      json::record<R>("ReportDeletionResult", json::open)
          .api_module(kReportsModule)
          .field<&R::operation_id>("operation_id")
          .field<&R::status>("status")
          .field<&R::report_id>("report_id")
          .field<&R::removed_notification_count>("removed_notification_count")
          .field<&R::affected_ids>("affected_ids",
                                   json::doc("Deleted report IDs. Historical receipts may be empty; a committed\n"
                                             "report_id still identifies the report removed by this operation."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const ReportText*) {
  using T = ReportText;
  static const auto spec = json::record<T>("ReportText", json::open)
                               .api_module(kReportsModule)
                               .field<&T::report_id>("report_id")
                               .field<&T::revision>("revision")
                               .field<&T::message_index>("message_index")
                               .field<&T::content>("content")
                               .field<&T::text>("text")
                               .field<&T::total_bytes>("total_bytes")
                               .field<&T::offset>("offset")
                               .field<&T::length>("length")
                               .field<&T::truncated>("truncated")
                               .field<&T::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportMessage*) {
  using M = ReportMessage;
  static const auto spec = json::record<M>("ReportMessage", json::open)
                               .api_module(kReportsModule)
                               .field<&M::message_index>("message_index")
                               .field<&M::role>("role")
                               .field<&M::excerpt>("excerpt")
                               .field<&M::total_bytes>("total_bytes")
                               .field<&M::truncated>("truncated")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReportMessages*) {
  using M = ReportMessages;
  static const auto spec = json::record<M>("ReportMessages", json::open)
                               .api_module(kReportsModule)
                               .field<&M::report_id>("report_id")
                               .field<&M::revision>("revision")
                               .field<&M::items>("items")
                               .field<&M::next_cursor>("next_cursor")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
