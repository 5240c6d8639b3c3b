#include "application_api_types/exports/export_jobs.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kExportsModule = "exports";
}

const json::UnitEnumSpec& describe(const ExportJobState*) {
  static const auto spec =
      json::unit_enum<ExportJobState>("ExportJobState", {"pending", "ready", "failed"}).api_module(kExportsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ExportFormat*) {
  static const auto spec =
      json::unit_enum<ExportFormat>("ExportFormat", {"markdown", "markdown_bundle", "docx", "pdf", "excalidraw",
                                                     "image", "attachment_bundle"})
          .api_module(kExportsModule);
  return spec;
}

const json::RecordSpec& describe(const ExportSnapshot*) {
  static const auto spec =
      json::record<ExportSnapshot>("ExportSnapshot", json::closed)
          .api_module(kExportsModule)
          .field<&ExportSnapshot::export_id>("export_id")
          .field<&ExportSnapshot::revision>("revision")
          .field<&ExportSnapshot::format>("format")
          .field<&ExportSnapshot::filename>("filename")
          .field<&ExportSnapshot::mime_type>("mime_type")
          .field<&ExportSnapshot::byte_count>("byte_count")
          .field<&ExportSnapshot::sha256>("sha256")
          .field<&ExportSnapshot::expires_at>(
              "expires_at", json::doc("None: retained until explicit release or this application process ends."))
          .field<&ExportSnapshot::source_count>("source_count")
          .field<&ExportSnapshot::source_set_digest>(
              "source_set_digest", json::doc("SHA-256 of the ordered, normalized source preconditions."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const ExportJobSnapshot*) {
  static const auto spec = json::record<ExportJobSnapshot>("ExportJobSnapshot", json::closed)
                               .api_module(kExportsModule)
                               .field<&ExportJobSnapshot::export_id>("export_id")
                               .field<&ExportJobSnapshot::created_at>("created_at")
                               .field<&ExportJobSnapshot::request_digest>("request_digest")
                               .field<&ExportJobSnapshot::source_count>("source_count")
                               .field<&ExportJobSnapshot::source_set_digest>("source_set_digest")
                               .field<&ExportJobSnapshot::state>("state")
                               .field<&ExportJobSnapshot::export_>("export")
                               .field<&ExportJobSnapshot::error>("error")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ExportJobPage*) {
  static const auto spec = json::record<ExportJobPage>("ExportJobPage", json::closed)
                               .api_module(kExportsModule)
                               .field<&ExportJobPage::items>("items")
                               .field<&ExportJobPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ExportJobRequest*) {
  static const auto spec = json::record<ExportJobRequest>("ExportJobRequest", json::closed)
                               .api_module(kExportsModule)
                               .field<&ExportJobRequest::export_id>("export_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ExportListRequest*) {
  static const auto spec = json::record<ExportListRequest>("ExportListRequest", json::closed)
                               .api_module(kExportsModule)
                               .field<&ExportListRequest::cursor>("cursor")
                               .field<&ExportListRequest::limit>("limit")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ExportReadRequest*) {
  using R = ExportReadRequest;
  static const auto spec =
      json::record<R>("ExportReadRequest", json::closed)
          .api_module(kExportsModule)
          .field<&R::export_id>("export_id")
          .field<&R::expected_revision>("expected_revision")
          .field<&R::offset>("offset", json::defaulted)
          .field<&R::length>("length", json::minimum(1), json::maximum(262144),
                             json::doc("Omit for the default chunk. Explicit lengths must be 1..262144 bytes."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const ExportReadResult*) {
  using R = ExportReadResult;
  static const auto spec = json::record<R>("ExportReadResult", json::closed)
                               .api_module(kExportsModule)
                               .field<&R::export_>("export")
                               .field<&R::offset>("offset")
                               .field<&R::byte_count>("byte_count")
                               .field<&R::data_base64>("data_base64")
                               .field<&R::chunk_sha256>("chunk_sha256")
                               .field<&R::eof>("eof")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ExportReleaseResult*) {
  static const auto spec = json::record<ExportReleaseResult>("ExportReleaseResult", json::closed)
                               .api_module(kExportsModule)
                               .field<&ExportReleaseResult::released>("released")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
