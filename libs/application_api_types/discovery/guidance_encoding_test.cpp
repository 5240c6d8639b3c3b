// The JSON form of an operation's discovery guidance and of the two enumerations that travel with it.
#include <gtest/gtest.h>

#include "application_api_types/discovery/operation_guidance.h"
#include "application_api_types/effect.h"
#include "application_api_types/preconditions/preconditions.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(GuidanceEncoding, EmptyListsAreWrittenAsEmptyArraysInKeyOrder) {
  const json::Json value = json::to_value(OperationGuidance{"memos", "Read one memo.", {}, {}, {}});
  EXPECT_EQ(value.dump(),
            R"({"domain":"memos","examples":[],"related_operations":[],"search_terms":[],)"
            R"("use_when":"Read one memo."})");
}

TEST(GuidanceEncoding, ExamplesAreCopiedUnchanged) {
  const OperationGuidance guidance{"memos",
                                   "When a memo is wanted.",
                                   {"read", "open"},
                                   {"memos.list"},
                                   {json::Json{{"memo_id", "memo-1"}, {"nested", {1, 2.5, nullptr}}}}};
  json::Json value = json::to_value(guidance);
  EXPECT_EQ(value["examples"], json::Json::array({json::Json{{"memo_id", "memo-1"}, {"nested", {1, 2.5, nullptr}}}}));
  EXPECT_EQ(value["search_terms"], json::Json::array({"read", "open"}));
  // The tool contract keeps every member but the search words.
  value.erase("search_terms");
  EXPECT_EQ(value.dump(),
            R"({"domain":"memos","examples":[{"memo_id":"memo-1","nested":[1,2.5,null]}],)"
            R"("related_operations":["memos.list"],"use_when":"When a memo is wanted."})");
}

TEST(GuidanceEncoding, EnumerationNames) {
  const auto& kinds = json::spec_of<ResourceKind>().names;
  ASSERT_EQ(kinds.size(), 29u);
  EXPECT_EQ(json::to_value(ResourceKind::AssistantChat), "assistant_chat");
  EXPECT_EQ(json::to_value(static_cast<ResourceKind>(28)), "conflict");
  const std::vector<std::string> expected = {
      "assistant_chat", "assistant_voice",   "memo",         "folder",         "shared_folder",
      "shared_folder_move", "tag",           "category",     "selection",      "comment_message",
      "plan",           "link",              "report",       "editor_session", "job",
      "queue_task",     "model_slot",        "capture",      "processing",     "processing_input",
      "processing_output", "notification",   "attachment",   "upload",         "task_input",
      "list_scope",     "view_scope",        "recovery",     "conflict"};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k]);
    EXPECT_EQ(json::to_value(static_cast<ResourceKind>(k)), expected[k]);
  }
  EXPECT_EQ(json::to_value(Effect::Read), "read");
  EXPECT_EQ(json::to_value(Effect::Write), "write");
  EXPECT_EQ(json::to_value(Effect::Execute), "execute");
}

}  // namespace
}  // namespace quillet::application_api_types
