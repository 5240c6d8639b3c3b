#include "application_api_types/documents/dialect_report.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const RenderedSelection*) {
  using S = RenderedSelection;
  static const auto spec = json::record<S>("RenderedSelection", json::open)
                               .api_module("selections")
                               .field<&S::selection_id>("selection_id")
                               .field<&S::comment>("comment")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DialectReport*) {
  using S = DialectReport;
  static const auto spec =
      json::record<S>("DialectReport", json::closed)
          .api_module("")
          .field<&S::content_digest>("content_digest")
          .field<&S::dialect_version>("dialect_version")
          .field<&S::node_types>("node_types")
          .field<&S::rendered_diagrams>("rendered_diagrams")
          .field<&S::selections>("selections")
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
