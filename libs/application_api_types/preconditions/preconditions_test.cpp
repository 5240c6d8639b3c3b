#include "application_api_types/preconditions/preconditions.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(OperationPreconditions, ReadsNeedNoEntryAndListedIdsWithoutPreconditionsAreEmpty) {
  struct Row {
    const char* id;
    Effect effect;
  };
  const Row rows[] = {
      {"memos.list", Effect::Read},     {"no.such_operation", Effect::Read},    {"memos.update", Effect::Read},
      {"tags.create", Effect::Write},   {"categories.create", Effect::Write},   {"assistant.create", Effect::Write},
      {"capture.start", Effect::Write}, {"resources.add_slots", Effect::Write}, {"uploads.begin", Effect::Write},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_TRUE(operation_preconditions(r.id, r.effect).empty());
  }
  // Listed without preconditions is not the same as missing.
  EXPECT_TRUE(find_preconditions("tags.create").has_value());
  EXPECT_FALSE(find_preconditions("memos.list").has_value());
}

TEST(OperationPreconditions, ListsKeepTheirOrderAndRoles) {
  const auto remove = operation_preconditions("links.remove", Effect::Write);
  ASSERT_EQ(remove.size(), 5u);
  EXPECT_EQ(remove[4],
            (ResourcePrecondition{ResourceKind::Link, "", "/expected_revision", RevisionRole::Current, std::nullopt}));
  const auto create = operation_preconditions("links.create", Effect::Write);
  ASSERT_EQ(create.size(), 4u);
  EXPECT_TRUE(std::equal(create.begin(), create.end(), remove.begin()));

  const auto apply = operation_preconditions("editor.apply", Effect::Write);
  ASSERT_EQ(apply.size(), 2u);
  EXPECT_EQ(apply[0],
            (ResourcePrecondition{ResourceKind::EditorSession, "/target/editor_session_id",
                                  "/target/expected_draft_revision", RevisionRole::Draft, "/target/memo_id"}));
  EXPECT_EQ(apply[1].revision_role, RevisionRole::Base);
  EXPECT_EQ(apply[1].revision_path, "/target/expected_revision");
  const auto recovery = operation_preconditions("recovery.continue", Effect::Write);
  ASSERT_EQ(recovery.size(), 3u);
  EXPECT_EQ(recovery[2].kind, ResourceKind::Recovery);
  EXPECT_EQ(recovery[2].owner_path, "/target/memo_id");

  const auto tags_delete = operation_preconditions("tags.delete", Effect::Write);
  ASSERT_EQ(tags_delete.size(), 2u);
  EXPECT_EQ(tags_delete[1], (ResourcePrecondition{ResourceKind::Tag, "/label_id", "/expected_assignments_revision",
                                                  RevisionRole::Assignments, std::nullopt}));
  EXPECT_EQ(operation_preconditions("tags.update", Effect::Write).size(), 1u);
  EXPECT_EQ(operation_preconditions("categories.delete", Effect::Write)[0].kind, ResourceKind::Category);

  const auto delete_many = operation_preconditions("memos.delete_many", Effect::Write);
  ASSERT_EQ(delete_many.size(), 2u);
  EXPECT_EQ(delete_many[1].id_path, "/sources/*/memo_id");
  EXPECT_EQ(delete_many[1].revision_path, "/expected_impact_revision");
  EXPECT_EQ(delete_many[1].revision_role, RevisionRole::Impact);

  const auto update = operation_preconditions("memos.update", Effect::Write);
  EXPECT_EQ(update, operation_preconditions("drafts.update", Effect::Write));
  ASSERT_EQ(update.size(), 7u);
  EXPECT_EQ(update[4].id_path, "/parent_folder_id/value");
  const auto create_memo = operation_preconditions("memos.create", Effect::Write);
  EXPECT_EQ(create_memo, operation_preconditions("drafts.create", Effect::Write));
  ASSERT_EQ(create_memo.size(), 4u);
  EXPECT_EQ(create_memo[1].id_path, "/parent_folder_id");

  // An execute operation is looked up like a write.
  EXPECT_EQ(operation_preconditions("analysis.deep_analyze", Effect::Execute).size(), 4u);
}

TEST(OperationPreconditions, TableCoversEveryIdOnceAndEveryKindButTwo) {
  const auto ids = operations_with_preconditions();
  EXPECT_EQ(std::set<std::string_view>(ids.begin(), ids.end()).size(), ids.size()) << "each id has one entry";
  std::set<ResourceKind> kinds;
  std::size_t entries = 0;
  for (std::string_view id : ids) {
    const auto listed = find_preconditions(id);
    ASSERT_TRUE(listed.has_value()) << id;
    for (const ResourcePrecondition& p : *listed) {
      SCOPED_TRACE(std::string(id) + " " + p.id_path);
      kinds.insert(p.kind);
      ++entries;
      EXPECT_TRUE(is_valid_json_pointer(p.id_path));
      EXPECT_TRUE(is_valid_json_pointer(p.revision_path.value_or("")));
      EXPECT_TRUE(is_valid_json_pointer(p.owner_path.value_or("")));
      EXPECT_TRUE(p.revision_path || p.revision_role == RevisionRole::Current);
    }
  }
  EXPECT_EQ(ids.size(), 102u);
  EXPECT_EQ(entries, 203u);
  EXPECT_EQ(kinds.size(), 27u);
  EXPECT_FALSE(kinds.contains(ResourceKind::Processing));
  EXPECT_FALSE(kinds.contains(ResourceKind::TaskInput));
}

TEST(OperationPreconditionsDeathTest, WriteWithoutEntryStopsTheProgram) {
  EXPECT_DEATH(operation_preconditions("memos.frobnicate", Effect::Write),
               "Missing shared mutation preconditions for memos.frobnicate");
  EXPECT_DEATH(operation_preconditions("memos.list", Effect::Execute),
               "Missing shared mutation preconditions for memos.list");
}

TEST(ResourcePreconditionJson, WrittenWithNullsAndPublishedSchema) {
  const ResourcePrecondition tag{ResourceKind::Tag, "/tag_ids/*", std::nullopt, RevisionRole::Current, std::nullopt};
  EXPECT_EQ(
      json::to_text(tag),
      R"({"kind":"tag","id_path":"/tag_ids/*","revision_path":null,"revision_role":"current","owner_path":null})");

  const json::Json schema = json::root_schema<ResourcePrecondition>();
  EXPECT_EQ(schema["description"], "JSON pointer patterns expand `*` over arrays and bind matching array indices.");
  EXPECT_EQ(schema["required"], json::Json::array({"kind", "id_path", "revision_role"}));
  EXPECT_FALSE(schema.contains("additionalProperties"));
  EXPECT_EQ(schema["properties"]["id_path"]["description"],
            "Empty only when the request addresses an endpoint pair instead of an ID.");
  EXPECT_EQ(schema["properties"]["revision_path"]["type"], json::Json::array({"string", "null"}));
  EXPECT_EQ(schema["properties"]["kind"], json::Json({{"$ref", "#/$defs/ResourceKind"}}));
  EXPECT_EQ(
      schema["$defs"]["RevisionRole"],
      json::Json({{"type", "string"}, {"enum", {"current", "options", "assignments", "impact", "draft", "base"}}}));
  EXPECT_EQ(schema["$defs"]["ResourceKind"]["enum"].size(), 29u);
  EXPECT_EQ(schema["$defs"]["ResourceKind"]["enum"][28], "conflict");
}

TEST(JsonPointerSyntax, Cases) {
  const std::string long_ok = "/" + std::string(1023, 'a');
  const std::string slashes_32(32, '/');
  std::string tokens_32;
  for (int k = 0; k < 32; ++k) tokens_32 += "/a";
  struct Row {
    std::string pointer;
    bool valid;
  };
  const Row rows[] = {
      {"", true},
      {"/", true},
      {"/*", true},
      {"/a~0b/~1c", true},
      {"/~01", true},
      {"/ключ", true},
      {"a/b", false},
      {"/a~", false},
      {"/a~2", false},
      {"/a~x", false},
      {"/a~\xd0\xba", false},
      {long_ok, true},
      {long_ok + "a", false},
      {slashes_32, true},
      {slashes_32 + "/", false},
      {tokens_32, true},
      {tokens_32 + "/a", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pointer.substr(0, 40));
    EXPECT_EQ(is_valid_json_pointer(r.pointer), r.valid);
  }
}

}  // namespace
}  // namespace quillet::application_api_types
