#include "application_api_types/operation_results/result_reads.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kOperationResultsModule = "operation_results";
}

const json::RecordSpec& describe(const OperationResultReadRequest*) {
  using R = OperationResultReadRequest;
  static const auto spec =
      json::record<R>("OperationResultReadRequest", json::closed)
          .api_module(kOperationResultsModule)
          .field<&R::operation_id>("operation_id")
          .field<&R::pointer>("pointer", json::defaulted,
                              json::doc("RFC6901 pointer into the original committed result. Empty reads its root."))
          .field<&R::expected_revision>("expected_revision")
          .field<&R::offset>(
              "offset", json::defaulted,
              json::doc("UTF-8 byte offset in the selected text or compact JSON, not a character index."))
          .field<&R::length>("length")
          .build();
  return spec;
}

const json::RecordSpec& describe(const JobResultReadRequest*) {
  using R = JobResultReadRequest;
  static const auto spec = json::record<R>("JobResultReadRequest", json::closed)
                               .api_module(kOperationResultsModule)
                               .field<&R::job_id>("job_id")
                               .field<&R::pointer>("pointer", json::defaulted)
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const OperationResultFormat*) {
  static const auto spec = json::unit_enum<OperationResultFormat>("OperationResultFormat", {"text", "json"})
                               .api_module(kOperationResultsModule);
  return spec;
}

const json::RecordSpec& describe(const OperationResultRead*) {
  using R = OperationResultRead;
  static const auto spec =
      json::record<R>("OperationResultRead", json::closed)
          .api_module(kOperationResultsModule)
          .field<&R::operation_id>("operation_id")
          .field<&R::result_revision>("result_revision")
          .field<&R::pointer>("pointer")
          .field<&R::format>("format")
          .field<&R::text>("text")
          .field<&R::offset>("offset")
          .field<&R::byte_count>("byte_count", json::doc("Total UTF-8 bytes in the selected value's representation."))
          .field<&R::content_digest>("content_digest")
          .field<&R::next_offset>("next_offset", json::defaulted, json::no_schema_default)
          .field<&R::complete>("complete", json::doc("True only when this page contains the entire selected value."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const JobResultRead*) {
  using R = JobResultRead;
  static const auto spec = json::record<R>("JobResultRead", json::closed)
                               .api_module(kOperationResultsModule)
                               .field<&R::job_id>("job_id")
                               .field<&R::result_revision>("result_revision")
                               .field<&R::pointer>("pointer")
                               .field<&R::format>("format")
                               .field<&R::text>("text")
                               .field<&R::offset>("offset")
                               .field<&R::byte_count>("byte_count")
                               .field<&R::content_digest>("content_digest")
                               .field<&R::next_offset>("next_offset", json::defaulted, json::no_schema_default)
                               .field<&R::complete>("complete")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
