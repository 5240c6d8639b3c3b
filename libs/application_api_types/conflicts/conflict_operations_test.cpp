#include "application_api_types/conflicts/conflict_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/descriptor_cases.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

TEST(ConflictOperations, SevenDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_conflict_operations();
  const auto none = MemoCitationEffect::None;
  const auto conflict = ResourceKind::Conflict;
  test_support::expect_descriptor_cases(
      ops, {
               {"conflicts.list", "conflict", Effect::Read, ResultKind::ConflictPage, conflict, none, false, false, 0,
                "ConflictListRequest", "ConflictPage"},
               {"conflicts.get", "conflict", Effect::Read, ResultKind::Conflict, conflict, none, false, false, 0,
                "ConflictGetRequest", "ConflictSnapshot"},
               {"conflicts.read", "conflict", Effect::Read, ResultKind::ConflictText, conflict, none, false, false, 0,
                "ConflictReadRequest", "ConflictText"},
               {"conflicts.attachments", "conflict", Effect::Read, ResultKind::ConflictAttachments, conflict, none,
                false, false, 0, "ConflictAttachmentListRequest", "ConflictAttachmentPage"},
               {"conflicts.read_attachment", "conflict", Effect::Read, ResultKind::ConflictAsset, conflict, none, false,
                false, 0, "ConflictAssetReadRequest", "ConflictAssetReadResult"},
               {"conflicts.preview_resolution", "conflict", Effect::Read, ResultKind::ConflictPreview, conflict, none,
                false, false, 0, "ConflictPreviewRequest", "ConflictPreview"},
               {"conflicts.resolve", "conflict", Effect::Write, ResultKind::ConflictResolution, conflict, none, true,
                true, 2, "ConflictResolveRequest", "ConflictResolveResult"},
           });
  // The command form turns "_" into "-" after "." has become a blank; the tool name and case id keep theirs.
  EXPECT_EQ(ops[4].cli_command, "qlt conflicts read-attachment");
  EXPECT_EQ(ops[4].tool_name, "conflicts_read_attachment");
  EXPECT_EQ(ops[5].cli_command, "qlt conflicts preview-resolution");
  EXPECT_EQ(ops[6].preconditions[1].id_path, "/related/*/conflict_id");
  EXPECT_EQ(ops[6].preconditions[1].revision_path, "/related/*/expected_revision");
  EXPECT_EQ(ops[6].preconditions[0].owner_path, std::nullopt);
  for (const OperationDescriptor& d : ops) {
    SCOPED_TRACE(d.id);
    EXPECT_EQ(d.guidance.domain, "recovery");
    EXPECT_TRUE(d.guidance.examples.empty());
    if (d.id != "conflicts.get") {
      EXPECT_EQ(d.guidance.use_when, d.description);
    }
  }
  EXPECT_EQ(ops[1].guidance.use_when.substr(0, ops[1].description.size()), ops[1].description);
  EXPECT_EQ(ops[1].guidance.use_when.substr(ops[1].description.size(), 24), " Use the exact review ID");
  EXPECT_EQ(ops[1].guidance.related_operations,
            (std::vector<std::string>{"conflicts.list", "conflicts.read", "conflicts.preview_resolution"}));
  EXPECT_EQ(ops[5].guidance.related_operations,
            (std::vector<std::string>{"conflicts.list", "conflicts.get", "conflicts.read"}));
  EXPECT_TRUE(ops[0].guidance.related_operations.empty());
  // The list's items refer to the snapshot definition of the page's own document; the get request refers to none.
  EXPECT_EQ(ops[0].output_schema["properties"]["items"]["items"]["$ref"], "#/$defs/ConflictSnapshot");
  EXPECT_TRUE(ops[0].output_schema["$defs"].contains("ConflictSnapshot"));
  EXPECT_FALSE(ops[1].input_schema.contains("$defs"));
  EXPECT_EQ(ops[1].output_schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  // Two builds are equal.
  EXPECT_EQ(core::json::to_text(build_conflict_operations()), core::json::to_text(ops));
}

}  // namespace
}  // namespace quillet::application_api_types
