#include "application_api_types/app_context/app_context.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
// The app-context records are published in the screen domain.
constexpr std::string_view kScreenModule = "screen";
}  // namespace

const json::UnitEnumSpec& describe(const AppContextState*) {
  static const auto spec =
      json::unit_enum<AppContextState>("AppContextState", {"available", "no_document", "ambiguous", "unavailable"})
          .api_module(kScreenModule);
  return spec;
}

const json::UnitEnumSpec& describe(const VisibleDocumentSource*) {
  static const auto spec = json::unit_enum<VisibleDocumentSource>("VisibleDocumentSource", {"working", "rendered"})
                               .api_module(kScreenModule);
  return spec;
}

const json::RecordSpec& describe(const VisibleDocumentContext*) {
  using V = VisibleDocumentContext;
  static const auto spec =
      json::record<V>("VisibleDocumentContext", json::closed)
          .api_module(kScreenModule)
          .field<&V::document_scope_id>("document_scope_id")
          .field<&V::metadata_revision>(
              "metadata_revision", json::doc("Version of this metadata observation, never a document-write revision."))
          .field<&V::memo_id>("memo_id")
          .field<&V::text_layer>("text_layer")
          .field<&V::title>("title")
          .field<&V::title_total_bytes>("title_total_bytes")
          .field<&V::title_truncated>("title_truncated")
          .field<&V::source>("source")
          .field<&V::dirty>("dirty")
          .field<&V::read_only>("read_only")
          .field<&V::base_revision>("base_revision")
          .field<&V::selection_available>("selection_available")
          .field<&V::pending_input>("pending_input")
          .build();
  return spec;
}

const json::RecordSpec& describe(const ContextLabels*) {
  static const auto spec = json::record<ContextLabels>("ContextLabels", json::closed)
                               .api_module(kScreenModule)
                               .field<&ContextLabels::tag_ids>("tag_ids")
                               .field<&ContextLabels::category_ids>("category_ids")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ContextFolder*) {
  static const auto spec = json::record<ContextFolder>("ContextFolder", json::closed)
                               .api_module(kScreenModule)
                               .field<&ContextFolder::parent_folder_id>("parent_folder_id")
                               .field<&ContextFolder::draft_destination_folder_id>("draft_destination_folder_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ContextSavedMetadata*) {
  using M = ContextSavedMetadata;
  static const auto spec = json::record<M>("ContextSavedMetadata", json::closed)
                               .api_module(kScreenModule)
                               .field<&M::memo_id>("memo_id")
                               .field<&M::revision>("revision")
                               .field<&M::title>("title")
                               .field<&M::title_total_bytes>("title_total_bytes")
                               .field<&M::title_truncated>("title_truncated")
                               .field<&M::labels>("labels")
                               .field<&M::folder>("folder")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AppContextSnapshot*) {
  using S = AppContextSnapshot;
  static const auto spec = json::record<S>("AppContextSnapshot", json::closed)
                               .api_module(kScreenModule)
                               .field<&S::state>("state")
                               .field<&S::scope>("scope")
                               .field<&S::document>("document")
                               .field<&S::candidates>("candidates")
                               .field<&S::saved_metadata>("saved_metadata")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
