#include "application_api_types/imports/document_import.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kImportsModule = "imports";
}

const json::RecordSpec& describe(const UploadedFilePrecondition*) {
  using R = UploadedFilePrecondition;
  static const auto spec = json::record<R>("UploadedFilePrecondition", json::closed)
                               .api_module(kImportsModule)
                               .unknown_keys_at_record()
                               .field<&R::upload_id>("upload_id")
                               .field<&R::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentImportAsset*) {
  using R = DocumentImportAsset;
  static const auto spec =
      json::record<R>("DocumentImportAsset", json::closed)
          .api_module(kImportsModule)
          .unknown_keys_at_record()
          .field<&R::reference>("reference",
                                json::doc("Exact parsed destination in the uploaded Markdown, never a server path."))
          .field<&R::upload>("upload")
          .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentImportSource*) {
  using R = DocumentImportSource;
  static const auto spec = json::record<R>("DocumentImportSource", json::closed)
                               .api_module(kImportsModule)
                               .unknown_keys_at_record()
                               .field<&R::document>("document")
                               .field<&R::assets>("assets", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DocumentImportRequest*) {
  using R = DocumentImportRequest;
  static const auto spec = json::record<R>("DocumentImportRequest", json::closed)
                               .api_module(kImportsModule)
                               .unknown_keys_at_record()
                               .field<&R::sources>("sources")
                               .field<&R::parent_folder_id>("parent_folder_id")
                               .field<&R::as_drafts>("as_drafts", json::defaulted)
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MissingAssetWarning*) {
  using R = MissingAssetWarning;
  static const auto spec = json::record<R>("MissingAssetWarning", json::closed)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::reference>("reference")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const ImportWarning*) {
  static const auto spec =
      json::tagged<ImportWarning>("ImportWarning", "kind", json::closed,
                                  {json::alternative<MissingAssetWarning>("missing_asset", "MissingAsset")})
          .api_module(kImportsModule);
  return spec;
}

const json::RecordSpec& describe(const DocumentImportResult*) {
  using R = DocumentImportResult;
  static const auto spec = json::record<R>("DocumentImportResult", json::closed)
                               .api_module(kImportsModule)
                               .field<&R::operation_id>("operation_id")
                               .field<&R::status>("status")
                               .field<&R::memos>("memos")
                               .field<&R::affected_ids>("affected_ids")
                               .field<&R::resources>("resources")
                               .field<&R::warnings>("warnings")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
