#include "agent_task/interp/batch_lines.h"

#include <gtest/gtest.h>

#include <map>

namespace quillet::agent_task::interp {
namespace {

TEST(BatchActionLines, OpenActionsNumberedFromOne) {
  const std::vector<BatchAction> actions = {ToolAction{"memos_list"}, AgentAction{"scan"}, ToolAction{"memos_get"},
                                            ToolAction{"plans_list"}, AgentAction{"sum up"}};
  struct Case {
    const char* name;
    std::set<std::size_t> taken;
    std::set<std::size_t> excluded;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"two taken", {0, 2}, {}, {"2/5 agent «scan»", "4/5 plans_list", "5/5 agent «sum up»"}},
      {"none taken",
       {},
       {},
       {"1/5 memos_list", "2/5 agent «scan»", "3/5 memos_get", "4/5 plans_list", "5/5 agent «sum up»"}},
      {"all taken", {0, 1, 2, 3, 4}, {}, {}},
      {"taken and excluded", {0}, {1, 4}, {"3/5 memos_get", "4/5 plans_list"}},
      {"positions beyond the batch ignored",
       {7},
       {9},
       {"1/5 memos_list", "2/5 agent «scan»", "3/5 memos_get", "4/5 plans_list", "5/5 agent «sum up»"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pending_action_lines_excluding(actions, c.taken, c.excluded, actions.size()), c.lines);
    if (c.excluded.empty()) {
      EXPECT_EQ(pending_action_lines(actions, c.taken, actions.size()), c.lines);
    }
  }
  // The total is the caller's count, whatever the list holds.
  EXPECT_EQ(pending_action_lines(std::span(actions).first(1), {}, 9), std::vector<std::string>{"1/9 memos_list"});
}

TEST(BatchActionLines, VisibleOperationsForAnUnknownToolName) {
  std::vector<application_api_types::OperationDescriptor> entries(4);
  entries[0].id = "memos.count";
  entries[0].tool_name = "memos_count";
  entries[1].id = "memos.list";
  entries[1].tool_name = "memos_list";
  entries[2].id = "plans.count";
  entries[2].tool_name = "plans_count";
  entries[3].id = "memos.count";  // the same id under a tool name that is not visible
  entries[3].tool_name = "hidden_count";
  const std::map<std::string, int> visible = {{"memos_count", 0}, {"memos_list", 0}, {"plans_count", 0}};
  struct Case {
    const char* given;
    std::vector<std::string> tools;
  };
  const Case cases[] = {
      {"memos.count", {"memos_count"}},
      {"memos_count", {"memos_count"}},
      {"plans.count", {"plans_count"}},
      {"Memos.count", {}},
      {"hidden_count", {}},
      {"memos", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::string tool_name = c.given;
    std::replace(tool_name.begin(), tool_name.end(), '.', '_');
    std::vector<std::string> tools;
    for (const auto* found : find_visible_operations(entries, visible, c.given, tool_name))
      tools.push_back(found->tool_name);
    EXPECT_EQ(tools, c.tools);
  }
}

TEST(BatchActionLines, SameStoredEntry) {
  const StoredEntry entry{"a", "b"};
  EXPECT_EQ(same_stored_entry(entry, "a", "b"), entry);
  EXPECT_FALSE(same_stored_entry(entry, "a", "B").has_value());
  EXPECT_FALSE(same_stored_entry(entry, "b", "a").has_value());
  EXPECT_FALSE(same_stored_entry(std::nullopt, "a", "b").has_value());
}

}  // namespace
}  // namespace quillet::agent_task::interp
