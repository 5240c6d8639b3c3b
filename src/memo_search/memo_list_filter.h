// The narrowing and order that the application API memo lists apply to the records of the memo search: exact
// created-time instants, pinned, source, categories and an allowed set of memo ids.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/time.h"
#include "documents/memo_loading.h"

namespace quillet::memo_search {

struct MemoListFilter {
  // When not empty, a memo must carry a category with one of these ids.
  std::vector<std::int64_t> category_ids;
  // When present, only these memos pass (an empty set admits nothing).
  std::optional<std::set<std::string>> allowed_memo_ids;
  std::optional<bool> pinned;
  // Compared byte for byte with the memo's source_type; a memo without one counts as "manual".
  std::optional<std::string> source;
  // created_at (read as RFC 3339) must not be earlier than created_after and must be earlier than
  // created_before.
  std::optional<core::UtcInstant> created_after;
  std::optional<core::UtcInstant> created_before;
};

inline constexpr std::string_view kManualSource = "manual";

// Whether the record passes every filter that is set. A created_at that is not RFC 3339 fails any created-time
// bound.
bool memo_record_matches(const MemoListFilter& filter, const documents::MemoRecord& record);

// The order of the API lists: newest created_at first (as instants, whatever their offsets), records whose
// created_at does not parse after those that do, then by id (bytes). Sort with a stable sort.
std::weak_ordering compare_memo_records(const documents::MemoRecord& a, const documents::MemoRecord& b);

}  // namespace quillet::memo_search
