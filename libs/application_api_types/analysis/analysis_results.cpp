#include "application_api_types/analysis/analysis_results.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kAnalysisResultsModule = "analysis";
}

const json::UnitEnumSpec& describe(const AnalysisCompletionStatus*) {
  static const auto spec = json::unit_enum<AnalysisCompletionStatus>("AnalysisCompletionStatus", {"completed"})
                               .api_module(kAnalysisResultsModule);
  return spec;
}

const json::RecordSpec& describe(const AnalysisProvenance*) {
  using P = AnalysisProvenance;
  static const auto spec = json::record<P>("AnalysisProvenance", json::closed)
                               .api_module(kAnalysisResultsModule)
                               .field<&P::memo_id>("memo_id")
                               .field<&P::revision>("revision")
                               .field<&P::title>("title")
                               .field<&P::text_layer>("text_layer")
                               .field<&P::content_digest>("content_digest")
                               .field<&P::byte_count>("byte_count")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AnalysisInputProvenance*) {
  using P = AnalysisInputProvenance;
  static const auto spec = json::record<P>("AnalysisInputProvenance", json::closed)
                               .api_module(kAnalysisResultsModule)
                               .field<&P::name>("name")
                               .field<&P::content_digest>("content_digest")
                               .field<&P::byte_count>("byte_count")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const AnalysisCompletedResult*) {
  using R = AnalysisCompletedResult;
  static const auto spec =
      json::record<R>("AnalysisCompletedResult", json::open)
          .api_module(kAnalysisResultsModule)
          .field<&R::status>("status")
          .field<&R::operation_id>("operation_id")
          .field<&R::coverage>(
              "coverage", json::doc("Counts and claims cover these provided sources, never an implicit full-library query."))
          .field<&R::sources>("sources")
          .field<&R::inputs>("inputs", json::defaulted, json::omit_empty, json::no_schema_default)
          .field<&R::result>("result")
          .build();
  return spec;
}

const json::UntaggedSpec& describe(const AnalysisResult*) {
  static const auto spec = json::untagged<AnalysisResult>("AnalysisResult")
                               .api_module(kAnalysisResultsModule)
                               .members_named({"Completed", "Accepted"});
  return spec;
}

}  // namespace quillet::application_api_types
