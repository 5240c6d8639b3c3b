#include "memos/groups/group_tree_store.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/time.h"

namespace quillet::memos {

namespace {

using core::Connection;
using core::Result;
using core::Statement;

Result<std::vector<std::string>> parse_content(std::string_view text) {
  auto conversion_error = [](std::string_view detail) {
    return core::fail(fmt::format("Conversion error from type Text at index: 3, name: content: {}", detail));
  };
  auto parsed = core::json::parse(text);
  if (!parsed) return conversion_error(parsed.error().text());
  if (!parsed->is_array()) return conversion_error("expected a JSON array of texts");
  std::vector<std::string> items;
  items.reserve(parsed->size());
  for (const auto& item : *parsed) {
    if (!item.is_string()) return conversion_error("expected a JSON array of texts");
    items.push_back(item.get<std::string>());
  }
  return items;
}

bool is_group_item(std::string_view item) { return item.size() >= 6 && item.starts_with("group_"); }

}  // namespace

std::string group_content_json(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    core::json::append_escaped(out, items[i]);
  }
  out += ']';
  return out;
}

Result<GroupMap> load_memo_groups(Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT id, name, show_as_single, content, created_at, updated_at FROM memo_groups"));
  GroupMap groups;
  QUILLET_TRY(st.for_each_row([&](const Statement& row) -> Result<void> {
    MemoGroup group;
    group.id = QUILLET_TRY(row.read<std::string>(0));
    group.name = QUILLET_TRY(row.read<std::optional<std::string>>(1));
    group.show_as_single = QUILLET_TRY(row.read<std::int64_t>(2)) != 0;
    group.content = QUILLET_TRY(parse_content(QUILLET_TRY(row.read<std::string>(3))));
    group.created_at = QUILLET_TRY(row.read<std::string>(4));
    group.updated_at = QUILLET_TRY(row.read<std::string>(5));
    std::string id = group.id;
    groups.insert_or_assign(std::move(id), std::move(group));
    return {};
  }));
  return groups;
}

Result<void> write_group_content(Connection& c, std::string_view group_id, const std::vector<std::string>& items) {
  auto st = QUILLET_TRY(c.prepare("UPDATE memo_groups SET content = ?1, updated_at = ?2 WHERE id = ?3"));
  QUILLET_TRY(st.bind_all(group_content_json(items), core::format_rfc3339(core::utc_now()), group_id));
  QUILLET_TRY(st.step());
  if (c.changes() == 0) return core::fail(fmt::format("Group not found: {}", group_id));
  return {};
}

Result<bool> is_saved_memo(Connection& c, std::string_view memo_id) {
  auto st = QUILLET_TRY(
      c.prepare("SELECT EXISTS(SELECT 1 FROM memos WHERE id = ?1 AND COALESCE(is_fast_record, 0) = 0)"));
  QUILLET_TRY(st.bind_all(memo_id));
  auto found = QUILLET_TRY(st.query_one([](const Statement& row) { return row.column_int64(0) != 0; }));
  return found.value_or(false);
}

bool group_reaches(const GroupMap& groups, std::string_view from, std::string_view target) {
  std::vector<std::string> stack{std::string(from)};
  std::unordered_set<std::string> visited;
  while (!stack.empty()) {
    std::string id = std::move(stack.back());
    stack.pop_back();
    if (id == target) return true;
    if (!visited.insert(id).second) continue;
    auto group = groups.find(id);
    if (group == groups.end()) continue;
    for (const auto& item : group->second.content) {
      if (is_group_item(item)) stack.push_back(item);
    }
  }
  return false;
}

Result<void> attach_orphan_groups_to_root(Connection& c, const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  GroupMap groups = QUILLET_TRY(load_memo_groups(c));
  auto root = groups.find(kRootGroupId);
  if (root == groups.end()) return core::fail("System root group is missing");

  std::unordered_set<std::string_view> nested;
  for (const auto& [id, group] : groups) {
    for (const auto& item : group.content) {
      if (is_group_item(item)) nested.insert(item);
    }
  }
  std::vector<std::string> content = root->second.content;
  bool inserted = false;
  for (const auto& id : ids) {
    if (id == kRootGroupId || !groups.contains(id) || nested.contains(id)) continue;
    if (std::find(content.begin(), content.end(), id) != content.end()) continue;
    content.insert(content.begin(), id);
    inserted = true;
  }
  if (!inserted) return {};
  return write_group_content(c, kRootGroupId, content);
}

Result<void> reconcile_group_contents(Connection& c) {
  const GroupMap loaded = QUILLET_TRY(load_memo_groups(c));
  GroupMap working = loaded;

  // Content writes below change no group's id, so the groups other than the root stay these.
  std::vector<std::string> others;
  for (const auto& [id, group] : loaded) {
    if (id != kRootGroupId) others.push_back(id);  // the map is ordered by bytes already
  }
  std::vector<std::string> order = others;
  if (loaded.contains(kRootGroupId)) order.emplace_back(kRootGroupId);

  std::unordered_set<std::string> claimed;
  for (const auto& group_id : order) {
    auto group = loaded.find(group_id);
    if (group == loaded.end()) return core::fail("Group disappeared");
    std::vector<std::string> cleaned;
    std::unordered_set<std::string> seen;
    for (const auto& item : group->second.content) {
      if (item.size() < 5) continue;
      bool candidate = false;
      if (item.starts_with("memo_")) {
        candidate = QUILLET_TRY(is_saved_memo(c, std::string_view(item).substr(5)));
      } else if (is_group_item(item) && item != kRootGroupId) {
        candidate = loaded.contains(item) && item != group_id && !group_reaches(working, item, group_id);
      }
      if (!candidate) continue;
      if (!seen.insert(item).second) continue;
      if (!claimed.insert(item).second) continue;
      cleaned.push_back(item);
    }
    auto target = working.find(group_id);
    if (target == working.end()) return core::fail("Group disappeared");
    target->second.content = cleaned;
    if (cleaned != group->second.content) QUILLET_TRY(write_group_content(c, group->second.id, cleaned));
  }

  return attach_orphan_groups_to_root(c, others);
}

}  // namespace quillet::memos
