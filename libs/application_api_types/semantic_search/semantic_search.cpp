#include "application_api_types/semantic_search/semantic_search.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kSemanticSearchModule = "semantic_search";
}

const json::RecordSpec& describe(const SemanticSearchRequest*) {
  using R = SemanticSearchRequest;
  static const auto spec = json::record<R>("SemanticSearchRequest", json::closed)
                               .api_module(kSemanticSearchModule)
                               .field<&R::query>("query")
                               .field<&R::created_after>("created_after")
                               .field<&R::created_before>("created_before")
                               .field<&R::tag_ids>("tag_ids", json::defaulted)
                               .field<&R::category_ids>("category_ids", json::defaulted)
                               .field<&R::shared_folder_scope>("shared_folder_scope", json::defaulted)
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SemanticSearchHit*) {
  static const auto spec = json::record<SemanticSearchHit>("SemanticSearchHit", json::closed)
                               .api_module(kSemanticSearchModule)
                               .field<&SemanticSearchHit::memo>("memo")
                               .field<&SemanticSearchHit::match_percent>("match_percent")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SemanticSearchPage*) {
  using P = SemanticSearchPage;
  static const auto spec = json::record<P>("SemanticSearchPage", json::closed)
                               .api_module(kSemanticSearchModule)
                               .field<&P::items>("items")
                               .field<&P::ranked_match_count>("ranked_match_count")
                               .field<&P::candidate_limit>("candidate_limit")
                               .field<&P::next_cursor>("next_cursor")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
