#include "application_api_types/analysis/analysis_sources.h"

#include <nlohmann/json.hpp>

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kAnalysisModule = "analysis";
}

const json::RecordSpec& describe(const AnalysisSource*) {
  using S = AnalysisSource;
  static const auto spec = json::record<S>("AnalysisSource", json::closed)
                               .api_module(kAnalysisModule)
                               .field<&S::memo_id>("memo_id")
                               .field<&S::expected_revision>("expected_revision")
                               .field<&S::text_layer>("text_layer", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ProvidedInputs*) {
  static const auto spec = json::record<ProvidedInputs>("Provided", json::closed)
                               .api_module(kAnalysisModule)
                               .field<&ProvidedInputs::inputs>("inputs")
                               .build();
  return spec;
}

const json::KeyedSpec& describe(const AnalysisSources*) {
  static const auto spec =
      json::keyed<AnalysisSources>("AnalysisSources",
                                   {json::when_array<std::vector<AnalysisSource>>(),
                                    json::when_key<DocumentSnapshot>("memo"),
                                    json::when_key<SemanticSearchPage>("ranked_match_count"),
                                    json::otherwise<MemoPage>(), json::when_key<ProvidedInputs>("inputs")})
          .keys_tried_in_order({"inputs", "memo", "ranked_match_count"})
          .api_module(kAnalysisModule)
          .describe_as(
              "Whole read results are accepted so the interpreter can pass a resolved fetch variable.\n"
              "The service rereads bodies from storage; supplied metadata and Markdown are not authority.");
  return spec;
}

const json::RecordSpec& describe(const AnalysisRequest*) {
  using R = AnalysisRequest;
  static const auto spec = json::record<R>("AnalysisRequest", json::closed)
                               .api_module(kAnalysisModule)
                               .field<&R::goal>("goal")
                               .field<&R::sources>("sources")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

std::vector<AnalysisSource> memo_references(const AnalysisSources& sources) {
  struct Collect {
    std::vector<AnalysisSource> operator()(const std::vector<AnalysisSource>& references) const { return references; }
    std::vector<AnalysisSource> operator()(const DocumentSnapshot& document) const {
      return {{document.memo.memo_id, document.memo.revision, document.text_layer}};
    }
    std::vector<AnalysisSource> operator()(const SemanticSearchPage& page) const {
      std::vector<AnalysisSource> out;
      out.reserve(page.items.size());
      for (const SemanticSearchHit& hit : page.items) out.push_back({hit.memo.memo_id, hit.memo.revision});
      return out;
    }
    std::vector<AnalysisSource> operator()(const MemoPage& page) const {
      std::vector<AnalysisSource> out;
      out.reserve(page.items.size());
      for (const MemoSnapshot& memo : page.items) out.push_back({memo.memo_id, memo.revision});
      return out;
    }
    std::vector<AnalysisSource> operator()(const ProvidedInputs&) const { return {}; }
  };
  return std::visit(Collect{}, sources);
}

}  // namespace quillet::application_api_types
