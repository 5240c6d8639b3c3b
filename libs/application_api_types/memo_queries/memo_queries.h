// Requests and results of the memo list, search and count operations.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Which memos a query lists: plain memos, memos with a reminder, memos assigned to an agent.
enum class MemoQueryKind { Memo, Reminder, Agent };
const core::json::UnitEnumSpec& describe(const MemoQueryKind*);

// The filters of the memo list, search and count operations. Date and day texts travel unchecked; the handlers
// read them. The default filters nothing.
struct MemoQueryFilters {
  std::optional<std::string> created_after;   // RFC 3339 instant, inclusive
  std::optional<std::string> created_before;  // RFC 3339 instant, exclusive
  std::vector<std::string> tag_ids;
  bool include_untagged = false;
  std::vector<std::string> category_ids;  // a memo must carry one of them when not empty
  std::optional<std::string> parent_folder_id;
  std::optional<MemoQueryKind> kind;
  std::optional<std::string> due_from_day;  // local calendar days, both bounds inclusive
  std::optional<std::string> due_through_day;
  std::optional<std::string> source;  // a memo without a source counts as "manual"
  std::optional<bool> pinned;
  SharedFolderScope shared_folder_scope = AllScope{};
  bool operator==(const MemoQueryFilters&) const = default;
};
const core::json::RecordSpec& describe(const MemoQueryFilters*);

// The request of `memos.list` and `memos.search`.
struct MemoQueryRequest {
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  std::optional<std::string> query;
  MemoQueryFilters filters;
  bool operator==(const MemoQueryRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoQueryRequest*);

// The request of `memos.count`.
struct MemoCountRequest {
  std::optional<std::string> query;
  MemoQueryFilters filters;
  bool operator==(const MemoCountRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoCountRequest*);

// The answer of `memos.count`: how many saved memos match, independent of any page size, and an opaque
// fingerprint of the query and its whole matching set.
struct MemoCount {
  core::json::Size count;
  std::string query_revision;
  bool operator==(const MemoCount&) const = default;
};
const core::json::RecordSpec& describe(const MemoCount*);

}  // namespace quillet::application_api_types
