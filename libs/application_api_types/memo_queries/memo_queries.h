// Requests of the memo list, search and count operations.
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
// read them.
struct MemoQueryFilters {
  std::optional<std::string> created_after;   // RFC 3339 instant, inclusive
  std::optional<std::string> created_before;  // RFC 3339 instant, exclusive
  std::vector<std::string> category_ids;      // a memo must carry one of them when not empty
  std::optional<MemoQueryKind> kind;
  std::optional<std::string> source;  // a memo without a source counts as "manual"
  std::optional<bool> pinned;
  std::optional<SharedFolderScope> shared_folder_scope;
  bool operator==(const MemoQueryFilters&) const = default;
};
const core::json::RecordSpec& describe(const MemoQueryFilters*);

struct MemoQueryRequest {
  std::optional<core::json::Size> limit;
  std::optional<std::string> cursor;
  std::optional<std::string> query;
  std::optional<MemoQueryFilters> filters;
  bool operator==(const MemoQueryRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoQueryRequest*);

struct MemoCountRequest {
  std::optional<std::string> query;
  std::optional<MemoQueryFilters> filters;
  bool operator==(const MemoCountRequest&) const = default;
};
const core::json::RecordSpec& describe(const MemoCountRequest*);

}  // namespace quillet::application_api_types
