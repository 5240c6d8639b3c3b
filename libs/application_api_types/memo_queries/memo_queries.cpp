#include "application_api_types/memo_queries/memo_queries.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kMemoQueriesModule = "memo_queries";
}

const json::UnitEnumSpec& describe(const MemoQueryKind*) {
  static const auto spec =
      json::unit_enum<MemoQueryKind>("MemoQueryKind", {"memo", "reminder", "agent"}).api_module(kMemoQueriesModule);
  return spec;
}

const json::RecordSpec& describe(const MemoQueryFilters*) {
  using F = MemoQueryFilters;
  static const auto spec =
      json::record<F>("MemoQueryFilters", json::closed)
          .api_module(kMemoQueriesModule)
          .field<&F::created_after>("created_after", json::doc("RFC3339 instant, inclusive."))
          .field<&F::created_before>("created_before", json::doc("RFC3339 instant, exclusive."))
          .field<&F::tag_ids>("tag_ids", json::defaulted)
          .field<&F::include_untagged>("include_untagged", json::defaulted)
          .field<&F::category_ids>("category_ids", json::defaulted)
          .field<&F::parent_folder_id>("parent_folder_id", json::doc("Direct parent, including group_root for Unfiled."))
          .field<&F::kind>("kind", json::doc("Reminder and agent queries include notes with the corresponding plan."))
          .field<&F::due_from_day>("due_from_day", json::doc("Inclusive local calendar days; supply both bounds."))
          .field<&F::due_through_day>("due_through_day")
          .field<&F::source>("source")
          .field<&F::pinned>("pinned")
          .field<&F::shared_folder_scope>("shared_folder_scope", json::defaulted)
          .build();
  return spec;
}

const json::RecordSpec& describe(const MemoQueryRequest*) {
  using R = MemoQueryRequest;
  static const auto spec =
      json::record<R>("MemoQueryRequest", json::closed)
          .api_module(kMemoQueriesModule)
          .field<&R::limit>("limit", json::defaulted)
          .field<&R::cursor>("cursor")
          .field<&R::query>("query", json::doc("Native FTS token/prefix query over saved memo text."))
          .field<&R::filters>("filters", json::defaulted)
          .build();
  return spec;
}

const json::RecordSpec& describe(const MemoCountRequest*) {
  static const auto spec = json::record<MemoCountRequest>("MemoCountRequest", json::closed)
                               .api_module(kMemoQueriesModule)
                               .field<&MemoCountRequest::query>("query")
                               .field<&MemoCountRequest::filters>("filters", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoCount*) {
  static const auto spec =
      json::record<MemoCount>("MemoCount", json::open)
          .api_module(kMemoQueriesModule)
          .field<&MemoCount::count>("count", json::doc("Authoritative count of all saved notes matching this query."))
          .field<&MemoCount::query_revision>(
              "query_revision", json::doc("Fingerprint of this query and its complete matching identity set."))
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
