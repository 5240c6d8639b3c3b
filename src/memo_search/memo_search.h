// The one memo search shared by the memo lists, the due-date alerts and the application API lists: a filter
// turned into one SELECT over `memos` whose every caller value is a bound parameter, the rows read with their
// tags, categories and plans, and, for a due-date window, only the memos with a plan occurrence inside it.
//
//   MemoSearchFilter filter;
//   filter.query = "budget q3";
//   auto records = db::with_storage([&](core::Connection& c) {
//     return search_memo_records(c, filter, {.include_fast_records = true});
//   });
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "core/error.h"
#include "core/json/codec.h"
#include "documents/memo_loading.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memo_search {

// Restriction by plan kind; the texts are those of the memo commands' `kind` argument.
enum class MemoKindFilter {
  Memo,              // "memo": memos without any plan
  MemoWithDueDate,   // "memo_with_due_date": memos with a reminder plan
  MemoAssignedToAi,  // "memo_assigned_to_ai": memos with an agent plan
};
const core::json::UnitEnumSpec& describe(const MemoKindFilter*);

struct MemoSearchFilter {
  // Free text, matched word by word as prefixes over title and content.
  std::optional<std::string> query;
  // A memo must carry at least one of these tags.
  std::optional<std::vector<std::int64_t>> tag_ids;
  // Bounds of created_at: a calendar day (or a date-time, taken as its whole day) bounds by days; any other text
  // is compared as it is.
  std::optional<std::string> start_date;
  std::optional<std::string> end_date;
  // Plan due dates from due_date_start (inclusive) to due_date_end (exclusive).
  std::optional<std::string> due_date_start;
  std::optional<std::string> due_date_end;
  application_api_types::SharedFolderScope shared_folder_scope = application_api_types::AllScope{};
  // Memos without any tag also pass the tag condition (and are the only matches when no tag ids are given).
  bool include_untagged = false;
  // A memo also falls in the due range through a recurring plan.
  bool include_all_recurring = false;
  // Created-date bounds that are days are UTC days (set) or local days (clear).
  bool created_days_in_utc = false;
  std::optional<MemoKindFilter> kind;
};

struct MemoSearchFlags {
  // Order by each memo's earliest plan due date (memos without one first) instead of newest first.
  bool order_by_due_date = false;
  // Carry only the first kPreviewChars characters of each memo's content.
  bool preview_content = false;
  // Keep memos marked as fast records.
  bool include_fast_records = false;
};

inline constexpr int kPreviewChars = 400;

// Every memo that passes the filter, complete (no paging). Runs on the caller's connection, which the caller
// holds exclusively. Fails on a scope error, on a statement that cannot be prepared or bound, or when the
// labels or plans of any memo cannot be loaded; a single unreadable memo row is logged and left out.
core::Result<std::vector<documents::MemoRecord>> search_memo_records(core::Connection& c,
                                                                     const MemoSearchFilter& filter,
                                                                     MemoSearchFlags flags = {});

// The ids of the memos inside a Shared-folder scope as a JSON array text in id order, or none for the scope
// that restricts nothing. Fails with INVALID_ARGUMENT for an empty folder list, NOT_FOUND for a folder the
// registry lacks, or the storage error.
core::Result<std::optional<std::string>> resolve_scope_memo_ids(core::Connection& c,
                                                                const application_api_types::SharedFolderScope& scope);

// The full-text expression of a free-text query: each white-space separated word without its double quotes,
// as a quoted prefix term ("word"*), the terms separated by one space (all required). Empty when no word is
// left. Every result is a valid expression, whatever the words hold (AND, OR, NOT, NEAR, "-", "^", ":", ...).
std::string build_fts_match(std::string_view query);

}  // namespace quillet::memo_search
