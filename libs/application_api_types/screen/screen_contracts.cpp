#include "application_api_types/screen/screen_contracts.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kScreenContractsModule = "screen";
}

const json::UnitEnumSpec& describe(const ContextMetadataGroup*) {
  static const auto spec = json::unit_enum<ContextMetadataGroup>("ContextMetadataGroup", {"labels", "folder"})
                               .api_module(kScreenContractsModule);
  return spec;
}

const json::RecordSpec& describe(const AppContextRequest*) {
  using R = AppContextRequest;
  static const auto spec = json::record<R>("AppContextRequest", json::closed)
                               .api_module(kScreenContractsModule)
                               .field<&R::view_id>("view_id")
                               .field<&R::document_scope_id>("document_scope_id")
                               .field<&R::metadata_groups>("metadata_groups", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ScreenDocumentRequest*) {
  using R = ScreenDocumentRequest;
  static const auto spec = json::record<R>("ScreenDocumentRequest", json::closed)
                               .api_module(kScreenContractsModule)
                               .field<&R::view_id>("view_id")
                               .field<&R::document_scope_id>("document_scope_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::offset>("offset", json::defaulted)
                               .field<&R::length>("length")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const VisibleMarkdownPage*) {
  using P = VisibleMarkdownPage;
  static const auto spec = json::record<P>("VisibleMarkdownPage", json::closed)
                               .api_module(kScreenContractsModule)
                               .field<&P::scope>("scope")
                               .field<&P::document_scope_id>("document_scope_id")
                               .field<&P::revision>("revision")
                               .field<&P::content_digest>("content_digest")
                               .field<&P::memo_id>("memo_id")
                               .field<&P::text_layer>("text_layer")
                               .field<&P::title>("title")
                               .field<&P::source>("source")
                               .field<&P::dirty>("dirty")
                               .field<&P::read_only>("read_only")
                               .field<&P::base_revision>("base_revision")
                               .field<&P::markdown>("markdown")
                               .field<&P::offset>("offset")
                               .field<&P::total_bytes>("total_bytes")
                               .field<&P::next_offset>("next_offset")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ScreenCaptureRequest*) {
  static const auto spec = json::record<ScreenCaptureRequest>("ScreenCaptureRequest", json::closed)
                               .api_module(kScreenContractsModule)
                               .field<&ScreenCaptureRequest::view_id>("view_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ScreenCaptureResult*) {
  using R = ScreenCaptureResult;
  static const auto spec = json::record<R>("ScreenCaptureResult", json::closed)
                               .api_module(kScreenContractsModule)
                               .field<&R::scope>("scope")
                               .field<&R::image>("image")
                               .field<&R::width>("width")
                               .field<&R::height>("height")
                               .field<&R::captured_at>("captured_at")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
