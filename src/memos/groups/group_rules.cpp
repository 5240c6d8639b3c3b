#include "memos/groups/group_rules.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

namespace quillet::memos {

namespace {

// remove_items_from_other_groups over groups the caller loaded already.
core::Result<void> remove_from_other_groups(core::Connection& c, const GroupMap& groups, std::string_view group_id,
                                            const std::vector<std::string>& items) {
  for (const auto& [id, group] : groups) {
    if (id == group_id) continue;
    std::vector<std::string> kept;
    for (const std::string& entry : group.content) {
      if (std::find(items.begin(), items.end(), entry) == items.end()) kept.push_back(entry);
    }
    if (kept.size() != group.content.size()) QUILLET_TRY(write_group_content(c, id, kept));
  }
  return {};
}

}  // namespace

core::Result<void> validate_group_content(core::Connection& c, std::string_view group_id,
                                          const std::vector<std::string>& content, const GroupMap& groups) {
  std::set<std::string_view> seen;
  for (const std::string& item : content) {
    if (!seen.insert(item).second) return core::fail(fmt::format("Group content contains the same item twice: {}", item));
    if (item.starts_with("memo_")) {
      std::string_view memo_id = std::string_view(item).substr(5);
      bool saved = QUILLET_TRY(is_saved_memo(c, memo_id));
      if (!saved) return core::fail(fmt::format("Memo not found or is a draft: {}", memo_id));
    } else if (item.starts_with("group_")) {
      if (item == kRootGroupId) return core::fail("The root group cannot be nested");
      if (!groups.contains(item)) return core::fail(fmt::format("Group not found: {}", item));
      if (item == group_id || group_reaches(groups, item, group_id))
        return core::fail("A group cannot contain itself or one of its ancestors");
    } else {
      return core::fail(fmt::format("Unknown group content reference: {}", item));
    }
  }
  return {};
}

core::Result<void> remove_items_from_other_groups(core::Connection& c, std::string_view group_id,
                                                  const std::vector<std::string>& items) {
  const GroupMap groups = QUILLET_TRY(load_memo_groups(c));
  return remove_from_other_groups(c, groups, group_id, items);
}

core::Result<void> add_item_to_group(core::Connection& c, std::string_view group_id, std::string_view item,
                                     std::optional<std::size_t> position) {
  GroupMap groups = QUILLET_TRY(load_memo_groups(c));
  auto found = groups.find(group_id);
  if (found == groups.end()) return core::fail("Parent group not found");
  std::vector<std::string> content = found->second.content;
  if (std::find(content.begin(), content.end(), item) != content.end()) return {};
  std::size_t at = position ? std::min(*position, content.size()) : 0;
  content.insert(content.begin() + static_cast<std::ptrdiff_t>(at), std::string(item));
  QUILLET_TRY(validate_group_content(c, group_id, content, groups));
  QUILLET_TRY(remove_from_other_groups(c, groups, group_id, {std::string(item)}));
  return write_group_content(c, group_id, content);
}

}  // namespace quillet::memos
