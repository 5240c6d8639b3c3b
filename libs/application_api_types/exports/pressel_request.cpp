#include "application_api_types/exports/pressel_request.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kPresselModule = "exports";
}

const json::UnitEnumSpec& describe(const PresselFormat*) {
  static const auto spec =
      json::unit_enum<PresselFormat>("PresselFormat", {"markdown", "markdown_bundle", "docx", "pdf"})
          .api_module(kPresselModule);
  return spec;
}

const json::UnitEnumSpec& describe(const ExportDiagramKind*) {
  static const auto spec =
      json::unit_enum<ExportDiagramKind>("ExportDiagramKind", {"mermaid", "excalidraw"}).api_module(kPresselModule);
  return spec;
}

const json::UntaggedSpec& describe(const DiagramImageMode*) {
  static const auto spec = json::untagged<DiagramImageMode>("DiagramImageMode")
                               .api_module(kPresselModule)
                               .members_named({"All", "Selected"});
  return spec;
}

const json::UnitEnumSpec& describe(const ExportImagePlacement*) {
  static const auto spec =
      json::unit_enum<ExportImagePlacement>("ExportImagePlacement", {"inline", "files"}).api_module(kPresselModule);
  return spec;
}

const json::RecordSpec& describe(const PresselRequest*) {
  using R = PresselRequest;
  static const auto spec =
      json::record<R>("PresselRequest", json::closed)
          .api_module(kPresselModule)
          .field<&R::sources>("sources", json::doc("Explicit order, including the order captured from "
                                                   "list_selection.get."))
          .field<&R::format>("format")
          .field<&R::title>("title",
                            json::doc("Optional heading for a combined document. Does not rename any memo."))
          .field<&R::dark_theme>("dark_theme", json::defaulted)
          .field<&R::diagrams_as_images>(
              "diagrams_as_images", json::defaulted,
              json::doc("Markdown can retain editable diagram source; PDF/Word require images."))
          .field<&R::bundle_images>("bundle_images", json::defaulted,
                                    json::doc("Placement of images inside an editable Markdown package."))
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
