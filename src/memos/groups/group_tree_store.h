// Storage primitives of the group tree and its repair pass.
//
// Groups (folders) form one tree under the system root group "group_root". A group keeps no parent; it keeps
// the ordered list of its children, its content, where each item is "memo_" + a memo id or the id of a nested
// group (group ids begin with "group_"). None of these functions opens a transaction: they run inside the
// caller's.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

inline constexpr std::string_view kRootGroupId = "group_root";

// One row of `memo_groups`.
struct MemoGroup {
  std::string id;
  std::optional<std::string> name;
  bool show_as_single = false;
  std::vector<std::string> content;
  std::string created_at;
  std::string updated_at;
};

// Every group by id. Its order carries no meaning.
using GroupMap = std::map<std::string, MemoGroup, std::less<>>;

// A content list as stored: a compact JSON array of strings, "[]" when empty.
std::string group_content_json(const std::vector<std::string>& items);

// Reads every row of `memo_groups`. A content that is not a JSON array of texts, or a column of the wrong
// type, fails the whole load.
core::Result<GroupMap> load_memo_groups(core::Connection& c);

// Replaces a group's content and sets its `updated_at` to now; "Group not found: {}" when no row has the id.
core::Result<void> write_group_content(core::Connection& c, std::string_view group_id,
                                       const std::vector<std::string>& items);

// True when a memo with this id exists and is not a fast record.
core::Result<bool> is_saved_memo(core::Connection& c, std::string_view memo_id);

// True when `target` is `from` or is reached from it by following group items (each group expanded once).
bool group_reaches(const GroupMap& groups, std::string_view from, std::string_view target);

// Files each listed group that no group holds at the front of the root's content; of several, the one listed
// last comes first. An empty list does nothing, not even a read.
core::Result<void> attach_orphan_groups_to_root(core::Connection& c, const std::vector<std::string>& ids);

// Removes every content item that is dangling, repeated, self-referencing or would close a cycle (the group
// whose id sorts first loses it; the root is processed last), writes back only the groups that changed, then
// files every group left without a parent under the root.
core::Result<void> reconcile_group_contents(core::Connection& c);

}  // namespace quillet::memos
