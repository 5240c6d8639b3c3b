#include "agent_task/interp/operation_mentions.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet::agent_task::interp {
namespace {

std::vector<application_api_types::OperationDescriptor> mention_catalogue() {
  std::vector<application_api_types::OperationDescriptor> sorted;
  for (const char* id : {"documents.edit", "memos.list", "memos.list_all", "plans.get"}) {
    auto& d = sorted.emplace_back();
    d.id = id;
    d.tool_name = application_api_types::tool_name_for(id);
  }
  return sorted;
}

TEST(OperationMentions, ToolNamesOfTheOperationsATextNames) {
  const auto catalogue = mention_catalogue();
  const OperationIndex index(catalogue);
  struct Case {
    const char* text;
    std::vector<std::string> tools;
  };
  const Case cases[] = {
      {"", {}},
      {"nothing to see here.", {}},
      {"Please call memos.list.", {"memos_list"}},
      {"(memos.list) and `plans.get`", {"memos_list", "plans_get"}},
      {"memos.list then memos_list", {"memos_list", "memos_list"}},
      {"Memos.List or MEMOS_LIST", {}},
      {"memos-list", {}},
      {"memos.list.more", {}},
      {"memos.listé", {}},
      {"memos.list_all,documents_edit;plans.get", {"memos_list_all", "documents_edit", "plans_get"}},
      {"..memos.list...", {"memos_list"}},
      {"memos.list\u3000plans.get", {"memos_list", "plans_get"}},
      {"x memos.list", {"memos_list"}},
      {"memos.list١", {}},
      {"memos.list\xff"
       "plans.get",
       {"memos_list", "plans_get"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OperationMentions mentions(c.text, index);
    std::vector<std::string> tools;
    while (auto tool = mentions.next_mentioned_operation()) tools.emplace_back(*tool);
    EXPECT_EQ(tools, c.tools);
    EXPECT_FALSE(mentions.next_mentioned_operation().has_value());
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
