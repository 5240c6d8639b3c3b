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
  static const auto spec = json::record<MemoQueryFilters>("MemoQueryFilters", json::closed)
                               .api_module(kMemoQueriesModule)
                               .field<&MemoQueryFilters::created_after>("created_after",
                                                                         json::doc("RFC3339 instant, inclusive."))
                               .field<&MemoQueryFilters::created_before>("created_before",
                                                                          json::doc("RFC3339 instant, exclusive."))
                               .field<&MemoQueryFilters::category_ids>("category_ids", json::defaulted)
                               .field<&MemoQueryFilters::kind>(
                                   "kind", json::doc("Reminder and agent queries include notes with the "
                                                     "corresponding plan."))
                               .field<&MemoQueryFilters::source>("source")
                               .field<&MemoQueryFilters::pinned>("pinned")
                               .field<&MemoQueryFilters::shared_folder_scope>("shared_folder_scope")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoQueryRequest*) {
  static const auto spec = json::record<MemoQueryRequest>("MemoQueryRequest", json::closed)
                               .api_module(kMemoQueriesModule)
                               .field<&MemoQueryRequest::limit>("limit")
                               .field<&MemoQueryRequest::cursor>("cursor")
                               .field<&MemoQueryRequest::query>("query")
                               .field<&MemoQueryRequest::filters>("filters")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoCountRequest*) {
  static const auto spec = json::record<MemoCountRequest>("MemoCountRequest", json::closed)
                               .api_module(kMemoQueriesModule)
                               .field<&MemoCountRequest::query>("query")
                               .field<&MemoCountRequest::filters>("filters")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
