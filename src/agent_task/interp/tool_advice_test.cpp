#include "agent_task/interp/tool_advice.h"

#include <gtest/gtest.h>

#include "core/json/parse.h"

namespace quillet::agent_task::interp {
namespace {

namespace api = application_api_types;

TEST(ToolAdvice, PointerPatternsInCallArguments) {
  const Json arguments = *core::json::parse(R"({"items":[{"memo_id":"a"},{"memo_id":"b"},{"memo_id":"c"},
    {"memo_id":7}],"a/b":{"~":"slash and tilde"},"":"empty key","nested":[["x","y"]]})");
  struct Case {
    const char* name;
    std::vector<std::uint64_t> indices;
    const char* pattern;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"a wildcard bound to 2", {2}, "/items/*/memo_id", "c"},
      {"no index left", {}, "/items/*/memo_id", std::nullopt},
      {"indices left over are ignored", {0, 9}, "/items/*/memo_id", "a"},
      {"a value that is no string", {3}, "/items/*/memo_id", std::nullopt},
      {"an index past the end", {4}, "/items/*/memo_id", std::nullopt},
      {"two wildcards", {0, 1}, "/nested/*/*", "y"},
      {"escaped tokens", {}, "/a~1b/~0", "slash and tilde"},
      {"an empty key", {}, "/", "empty key"},
      {"a leading zero is no index", {}, "/items/01/memo_id", std::nullopt},
      {"no leading solidus", {}, "items", std::nullopt},
      {"a bad escape", {}, "/a~2b", std::nullopt},
      {"the whole value is no string", {}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolve_pointer_pattern(arguments, c.indices, c.pattern), c.found);
  }
  EXPECT_EQ(resolve_pointer_pattern(Json("whole"), {}, ""), "whole");
}

TEST(ToolAdvice, MissingContractOperations) {
  std::vector<api::OperationDescriptor> catalogue(3);
  const char* ids[] = {"views.get", "navigation.open", "recovery.continue"};
  for (std::size_t k = 0; k < 3; ++k) {
    catalogue[k].id = ids[k];
    catalogue[k].tool_name = api::tool_name_for(ids[k]);
  }
  const std::vector<std::string_view> flow = {"views_get", "navigation_open", "editor_get_draft", "recovery_continue"};
  const std::vector<std::string_view> none;
  EXPECT_EQ(missing_contract_operations(flow, none, catalogue),
            (std::vector<std::string>{"views.get", "navigation.open", "recovery.continue"}));
  const std::vector<std::string_view> known = {"views.get", "recovery.continue"};
  EXPECT_EQ(missing_contract_operations(flow, known, catalogue), std::vector<std::string>{"navigation.open"});
  const std::vector<std::string_view> all = {"views.get", "navigation.open", "recovery.continue"};
  EXPECT_TRUE(missing_contract_operations(flow, all, catalogue).empty());
  const std::vector<std::string_view> unknown = {"nope", "editor_get_draft"};
  EXPECT_TRUE(missing_contract_operations(unknown, none, catalogue).empty());
}

TEST(ToolAdvice, DisplayNamesAndDigestState) {
  const std::vector<std::string> kinds = {"AssistantChat",    "AssistantVoice",   "Memo",       "Folder",
                                          "SharedFolder",     "SharedFolderMove", "Tag",        "Category",
                                          "Selection",        "CommentMessage",   "Plan",       "Link",
                                          "Report",           "EditorSession",    "Job",        "QueueTask",
                                          "ModelSlot",        "Capture",          "Processing", "ProcessingInput",
                                          "ProcessingOutput", "Notification",     "Attachment", "Upload",
                                          "TaskInput",        "ListScope",        "ViewScope",  "Recovery",
                                          "Conflict"};
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    SCOPED_TRACE(kinds[k]);
    EXPECT_EQ(resource_kind_display(static_cast<api::ResourceKind>(k)), kinds[k]);
  }
  const std::vector<std::string> roles = {"Current", "Options", "Assignments", "Impact", "Draft", "Base"};
  for (std::size_t k = 0; k < roles.size(); ++k) {
    SCOPED_TRACE(roles[k]);
    EXPECT_EQ(revision_role_display(static_cast<api::RevisionRole>(k)), roles[k]);
  }
  core::Sha256 state;
  state.update("ab");
  state.update("c");
  EXPECT_EQ(sha256_hex_of_state(state), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex_of_state(state), core::sha256_hex(""));
}

}  // namespace
}  // namespace quillet::agent_task::interp
