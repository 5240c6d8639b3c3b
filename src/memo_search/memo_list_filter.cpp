#include "memo_search/memo_list_filter.h"

#include <algorithm>

namespace quillet::memo_search {

namespace {

std::optional<core::UtcInstant> created_instant(const documents::MemoRecord& record) {
  auto parsed = core::parse_rfc3339(record.memo.created_at);
  if (!parsed) return std::nullopt;
  return *parsed;
}

}  // namespace

bool memo_record_matches(const MemoListFilter& filter, const documents::MemoRecord& record) {
  if (!filter.category_ids.empty()) {
    const bool has_category =
        std::any_of(record.categories.begin(), record.categories.end(), [&](const documents::MemoLabelRow& category) {
          return std::find(filter.category_ids.begin(), filter.category_ids.end(), category.id) !=
                 filter.category_ids.end();
        });
    if (!has_category) return false;
  }
  if (filter.allowed_memo_ids && !filter.allowed_memo_ids->contains(record.memo.id)) return false;
  if (filter.pinned && *filter.pinned != record.memo.is_pinned) return false;
  if (filter.source) {
    const std::string_view source =
        record.memo.source_type ? std::string_view(*record.memo.source_type) : kManualSource;
    if (*filter.source != source) return false;
  }
  if (filter.created_after || filter.created_before) {
    const auto created = created_instant(record);
    if (!created) return false;
    if (filter.created_after && *created < *filter.created_after) return false;
    if (filter.created_before && !(*created < *filter.created_before)) return false;
  }
  return true;
}

std::weak_ordering compare_memo_records(const documents::MemoRecord& a, const documents::MemoRecord& b) {
  const auto ta = created_instant(a);
  const auto tb = created_instant(b);
  if (ta && tb && *ta != *tb) return *tb <=> *ta;  // later first
  if (ta.has_value() != tb.has_value()) return ta ? std::weak_ordering::less : std::weak_ordering::greater;
  return a.memo.id.compare(b.memo.id) <=> 0;
}

}  // namespace quillet::memo_search
