#include "application_api_types/documents/dialect_report.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kDocumentsModule = "documents";
}

const json::RecordSpec& describe(const RenderedSelection*) {
  using S = RenderedSelection;
  static const auto spec = json::record<S>("RenderedSelection", json::closed)
                               .api_module(kDocumentsModule)
                               .field<&S::selection_id>("selection_id")
                               .field<&S::comment>("comment")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DialectReport*) {
  using S = DialectReport;
  static const auto spec =
      json::record<S>("DialectReport", json::closed)
          .api_module(kDocumentsModule)
          .field<&S::content_digest>("content_digest", json::doc("SHA-256 of the parsed text, lower-case hexadecimal."))
          .field<&S::dialect_version>("dialect_version")
          .field<&S::node_types>("node_types")
          .field<&S::rendered_diagrams>("rendered_diagrams")
          .field<&S::selections>("selections")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
