#include "agent_task/interp/memo_refs.h"

#include <iterator>

#include "core/text.h"

namespace quillet::agent_task::interp {

namespace {

void add_group_of(const Json& object, const std::map<std::string, MemoRef>& known,
                  std::vector<MemoMatchGroup>& groups) {
  auto matches = object.find("matches");
  if (matches == object.end() || !matches->is_object()) return;
  MemoMatchGroup group;
  auto criteria = object.find("criteria");
  if (criteria != object.end() && criteria->is_string())
    group.label = core::trim(criteria->get_ref<const std::string&>());
  if (group.label.empty()) group.label = "Matches";
  for (const auto& [id, reason] : matches->items()) {
    auto ref = known.find(id);
    if (ref == known.end()) continue;
    MemoRef& copy = group.memos.emplace_back(ref->second);
    copy.reason = reason.is_string() ? std::string(core::trim(reason.get_ref<const std::string&>())) : std::string();
  }
  if (!group.memos.empty()) groups.push_back(std::move(group));
}

}  // namespace

void collect_memo_match_groups(const Json& output, const std::map<std::string, MemoRef>& known,
                               std::vector<MemoMatchGroup>& groups) {
  // Values still to walk, the next one last: children are pushed in reverse so they come out in order.
  std::vector<const Json*> todo{&output};
  while (!todo.empty()) {
    const Json& value = *todo.back();
    todo.pop_back();
    if (value.is_array()) {
      for (auto it = value.crbegin(); it != value.crend(); ++it) todo.push_back(&*it);
    } else if (value.is_object()) {
      add_group_of(value, known, groups);
      const auto& members = value.get_ref<const Json::object_t&>();
      for (auto it = members.crbegin(); it != members.crend(); ++it) {
        if (it->first != "matches") todo.push_back(&it->second);
      }
    }
  }
}

}  // namespace quillet::agent_task::interp
