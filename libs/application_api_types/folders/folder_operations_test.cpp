#include "application_api_types/folders/folder_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "application_api_types/input_checks.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(FolderOperations, TenDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_folder_operations();
  constexpr auto kEdited = MemoCitationEffect::Edited;
  constexpr auto kNone = MemoCitationEffect::None;
  test_support::expect_descriptor_cases(
      ops, {
               {"folders.list", "folder", Effect::Read, ResultKind::FolderPage, ResourceKind::Folder, kNone, false,
                false, 0, "FolderPageRequest", "FolderPage"},
               {"folders.get", "folder", Effect::Read, ResultKind::Folder, ResourceKind::Folder, kNone, false, false,
                0, "FolderRequest", "FolderSnapshot"},
               {"folders.contents", "folder", Effect::Read, ResultKind::FolderContents, ResourceKind::Folder, kNone,
                false, false, 0, "FolderContentsRequest", "FolderContents"},
               {"folders.create", "folder", Effect::Write, ResultKind::Mutation, std::nullopt, kEdited, true, true, 5,
                "FolderCreateRequest", "FolderMutationResult"},
               {"folders.delete_preview", "folder", Effect::Read, ResultKind::FolderDeleteImpact,
                ResourceKind::Folder, kNone, false, false, 0, "FolderDeletePreviewRequest", "FolderDeleteImpact"},
               {"folders.delete", "folders", Effect::Write, ResultKind::Mutation, std::nullopt, kEdited, true, true, 2,
                "FolderDeleteRequest", "FolderDeleteResult"},
               {"folders.update", "folder", Effect::Write, ResultKind::Mutation, std::nullopt, kEdited, true, true, 1,
                "FolderUpdateRequest", "FolderMutationResult"},
               {"folders.move", "folders", Effect::Write, ResultKind::Mutation, std::nullopt, kEdited, true, true, 3,
                "FolderMoveRequest", "FolderMutationResult"},
               {"folders.reorder", "folder", Effect::Write, ResultKind::Mutation, std::nullopt, kEdited, true, true, 3,
                "FolderReorderRequest", "FolderMutationResult"},
               {"memos.move", "saved_memos", Effect::Write, ResultKind::Mutation, std::nullopt, kEdited, true, true, 3,
                "MemoMoveRequest", "FolderMutationResult"},
           });
  const std::size_t lengths[] = {127, 136, 140, 250, 147, 253, 134, 249, 141, 525};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].id);
    EXPECT_EQ(ops[i].description.size(), lengths[i]);
    EXPECT_EQ(ops[i].guidance.domain, i == 9 ? "memos" : "organization");
    if (i != 3) {
      EXPECT_EQ(ops[i].guidance.use_when, ops[i].description);
    }
    EXPECT_EQ(ops[i].output_schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  }
  EXPECT_EQ(ops[4].tool_name, "folders_delete_preview");
  EXPECT_EQ(ops[4].cli_command, "qlt folders delete-preview");
  EXPECT_EQ(ops[4].e2e_case_ids, std::vector<std::string>{"mcp.folders.delete_preview"});

  // Deletion binds the folder twice: its own revision, then the impact revision of the preview.
  const auto& deletion = ops[5].preconditions;
  EXPECT_EQ(deletion[0].id_path, "/folder_id");
  EXPECT_EQ(deletion[0].revision_path, "/expected_revision");
  EXPECT_EQ(deletion[0].revision_role, RevisionRole::Current);
  EXPECT_EQ(deletion[1].id_path, "/folder_id");
  EXPECT_EQ(deletion[1].revision_path, "/expected_impact_revision");
  EXPECT_EQ(deletion[1].revision_role, RevisionRole::Impact);
  // The shared-folder assignment of a new folder binds no revision.
  EXPECT_EQ(ops[3].preconditions[0].kind, ResourceKind::SharedFolder);
  EXPECT_EQ(ops[3].preconditions[0].id_path, "/shared_folder_ids/*");
  EXPECT_EQ(ops[3].preconditions[0].revision_path, std::nullopt);

  // Guidance: creation has its own text, related reads and an example the normaliser accepts.
  const OperationGuidance& create = ops[3].guidance;
  EXPECT_EQ(create.use_when.size(), 326u);
  EXPECT_EQ(create.related_operations, (std::vector<std::string>{"folders.get", "memos.get"}));
  ASSERT_EQ(create.examples.size(), 1u);
  EXPECT_TRUE(ops[3].normalise(create.examples[0]).has_value());
  EXPECT_EQ(create.search_terms.size(), 12u);
  EXPECT_EQ(ops[2].guidance.search_terms, ops[0].guidance.search_terms);
  const std::vector<std::string>& update_terms = ops[6].guidance.search_terms;
  ASSERT_EQ(update_terms.size(), 25u);
  EXPECT_EQ(update_terms.front(), "папка");
  EXPECT_EQ(update_terms[4], "измени");
  EXPECT_EQ(update_terms[15], "rename");
  EXPECT_EQ(update_terms.back(), "title");
  EXPECT_EQ(ops[9].guidance.search_terms.front(), "заметки");
  EXPECT_EQ(ops[9].guidance.search_terms.size(), 13u);
  for (std::size_t i : {0u, 1u, 4u, 5u, 7u, 8u}) {
    EXPECT_TRUE(ops[i].guidance.examples.empty()) << ops[i].id;
  }

  // The output of folders.get is the folder record's own schema as a root.
  EXPECT_FALSE(ops[1].output_schema.contains("additionalProperties"));
  EXPECT_FALSE(ops[1].output_schema.contains("$defs"));
  EXPECT_TRUE(json::to_value(ops[3])["result_resource_kind"].is_null());
}

TEST(FolderOperations, InputCheckNamesTheMissingRequiredMembers) {
  const std::vector<OperationDescriptor> ops = build_folder_operations();
  const auto refused = check_required_input_fields(ops[3], json::Json{{"name", "n"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"], "missing field `parent`");
  EXPECT_EQ(refused.error().details["missing_fields"], json::Json::array({"parent", "idempotency_key"}));
  // A read whose members are all optional takes the empty object and gives its canonical form.
  const auto listed = check_required_input_fields(ops[0], json::Json::object());
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ((*listed)["limit"], 50);
}

}  // namespace
}  // namespace quillet::application_api_types
