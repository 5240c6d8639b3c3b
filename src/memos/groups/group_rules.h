// The rules every change of a group's content keeps, and placing an item in a group.
//
// A content list holds "memo_" + a saved memo's id or the id of an existing group (never the root), each item
// once, and no group contains itself or one of its ancestors. An item lives in at most one group. None of these
// opens a transaction: a caller that needs all or nothing runs them inside its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "memos/groups/group_tree_store.h"

namespace quillet::memos {

// Puts `item` into `group_id`'s content at `position` (appended when past the end; first when none) and takes it
// out of every other group. An item the group already holds changes nothing.
core::Result<void> add_item_to_group(core::Connection& c, std::string_view group_id, std::string_view item,
                                     std::optional<std::size_t> position);

// Checks every item of `content`, the new content of `group_id`, in order; the first rule broken is the error.
core::Result<void> validate_group_content(core::Connection& c, std::string_view group_id,
                                          const std::vector<std::string>& content, const GroupMap& groups);

// Removes `items` from every group but `group_id`, writing back only the groups that changed.
core::Result<void> remove_items_from_other_groups(core::Connection& c, std::string_view group_id,
                                                  const std::vector<std::string>& items);

}  // namespace quillet::memos
