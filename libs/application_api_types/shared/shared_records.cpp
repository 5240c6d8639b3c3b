#include "application_api_types/shared/shared_records.h"

#include <algorithm>

#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const JobInputSnapshot*) {
  static const auto spec = json::record<JobInputSnapshot>("JobInputSnapshot", json::closed)
                               .api_module("job_inputs")
                               .field<&JobInputSnapshot::job_id>("job_id")
                               .field<&JobInputSnapshot::report_id>("report_id")
                               .field<&JobInputSnapshot::revision>("revision")
                               .field<&JobInputSnapshot::source_memo_id>("source_memo_id")
                               .field<&JobInputSnapshot::source_revision>("source_revision")
                               .field<&JobInputSnapshot::source_plan_id>("source_plan_id")
                               .field<&JobInputSnapshot::source_plan_revision>("source_plan_revision")
                               .field<&JobInputSnapshot::byte_count>("byte_count")
                               .field<&JobInputSnapshot::sha256>("sha256")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const JobInputReadRequest*) {
  static const auto spec = json::record<JobInputReadRequest>("JobInputReadRequest", json::closed)
                               .api_module("job_inputs")
                               .field<&JobInputReadRequest::job_id>("job_id")
                               .field<&JobInputReadRequest::expected_revision>("expected_revision")
                               .field<&JobInputReadRequest::offset>("offset", json::defaulted)
                               .field<&JobInputReadRequest::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const JobInputReadResult*) {
  static const auto spec = json::record<JobInputReadResult>("JobInputReadResult", json::closed)
                               .api_module("job_inputs")
                               .field<&JobInputReadResult::input>("input")
                               .field<&JobInputReadResult::offset>("offset")
                               .field<&JobInputReadResult::text>("text")
                               .field<&JobInputReadResult::chunk_sha256>("chunk_sha256")
                               .field<&JobInputReadResult::next_offset>("next_offset")
                               .field<&JobInputReadResult::complete>("complete")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const ReportStatus*) {
  static const auto spec =
      json::unit_enum<ReportStatus>("ReportStatus", {"active", "completed", "failed"}).api_module("reports");
  return spec;
}

const json::RecordSpec& describe(const ReportSnapshot*) {
  static const auto spec = json::record<ReportSnapshot>("ReportSnapshot", json::open)
                               .api_module("reports")
                               .field<&ReportSnapshot::report_id>("report_id")
                               .field<&ReportSnapshot::revision>("revision")
                               .field<&ReportSnapshot::status>("status")
                               .field<&ReportSnapshot::created_at>("created_at")
                               .field<&ReportSnapshot::updated_at>("updated_at")
                               .field<&ReportSnapshot::memo_id>("memo_id")
                               .field<&ReportSnapshot::plan_id>("plan_id")
                               .field<&ReportSnapshot::instance_date>("instance_date")
                               .field<&ReportSnapshot::is_viewed>("is_viewed")
                               .field<&ReportSnapshot::is_deferred>("is_deferred")
                               .field<&ReportSnapshot::request_excerpt>("request_excerpt")
                               .field<&ReportSnapshot::request_total_bytes>("request_total_bytes")
                               .field<&ReportSnapshot::request_truncated>("request_truncated")
                               .field<&ReportSnapshot::error_excerpt>("error_excerpt")
                               .field<&ReportSnapshot::error_total_bytes>("error_total_bytes")
                               .field<&ReportSnapshot::error_truncated>("error_truncated")
                               .field<&ReportSnapshot::body_total_bytes>("body_total_bytes")
                               .field<&ReportSnapshot::message_count>("message_count")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types

namespace quillet::application_api_types {

ReportTextExcerpt report_text_excerpt(const std::optional<std::string>& text) {
  if (!text) return {};
  const std::string_view whole = *text;
  const std::size_t cut = core::floor_char_boundary(whole, std::min(whole.size(), kReportExcerptBytes));
  return {std::string(whole.substr(0, cut)), core::json::Size{whole.size()}, whole.size() > kReportExcerptBytes};
}

}  // namespace quillet::application_api_types
