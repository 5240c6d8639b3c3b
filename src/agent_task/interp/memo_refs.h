// The memos a step's output names as matches of some criterion, found among the memos the run already knows, so
// that the run's report can cite them.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_task/run_records.h"

namespace quillet::agent_task::interp {

// One labelled group of matched memos, never empty.
struct MemoMatchGroup {
  std::string label;
  std::vector<MemoRef> memos;
  bool operator==(const MemoMatchGroup&) const = default;
};

// Walks `output` (arrays in order, object members in ascending byte order of their keys, depth first) and, for
// each object with an object-valued "matches" member, appends one group: labelled by the object's "criteria"
// text trimmed of Unicode white space ("Matches" when that is absent, not a string or blank), holding a copy of
// each known memo whose id is a key of "matches", with `reason` set to that member's trimmed text (empty for a
// value that is not a string). Unknown ids are passed over and a group without memos is not made; nothing inside
// a "matches" member is searched further. Walks with a stack of its own: any depth is safe.
void collect_memo_match_groups(const Json& output, const std::map<std::string, MemoRef>& known,
                               std::vector<MemoMatchGroup>& groups);

}  // namespace quillet::agent_task::interp
