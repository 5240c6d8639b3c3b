// The JSON form of what a window shows: the visible document, the visible memo's saved metadata with its labels
// and folder, the candidate views and the small enums inside them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/app_context/app_context.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::expect_canonical_texts;
using test_support::expect_refusals;

constexpr const char* kVisibleDocumentKeys =
    "one of `document_scope_id`, `metadata_revision`, `memo_id`, `text_layer`, `title`, `title_total_bytes`, "
    "`title_truncated`, `source`, `dirty`, `read_only`, `base_revision`, `selection_available`, `pending_input`";

TEST(DocumentContextCodec, VisibleDocuments) {
  const std::string unsaved =
      R"({"document_scope_id":"d","metadata_revision":"mr","memo_id":null,"text_layer":null,"title":"T",)"
      R"("title_total_bytes":1,"title_truncated":false,"source":"working","dirty":true,"read_only":false,)"
      R"("base_revision":null,"selection_available":null,"pending_input":false})";
  expect_canonical_texts<VisibleDocumentContext>({
      {R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_total_bytes":1,)"
       R"("title_truncated":false,"source":"working","dirty":true,"read_only":false,"pending_input":false})",
       unsaved},
      // By position the optional fields keep their places.
      {R"(["d","mr",null,null,"T",1,false,{"working":null},true,false,null,null,false])", unsaved},
      {R"(["d","mr","m1","processed","T",1,false,"rendered",true,false,"r1",true,false])",
       R"({"document_scope_id":"d","metadata_revision":"mr","memo_id":"m1","text_layer":"processed","title":"T",)"
       R"("title_total_bytes":1,"title_truncated":false,"source":"rendered","dirty":true,"read_only":false,)"
       R"("base_revision":"r1","selection_available":true,"pending_input":false})"},
  });
  expect_refusals<VisibleDocumentContext>({
      {R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_truncated":false,)"
       R"("source":"working","dirty":true,"read_only":false,"pending_input":false})",
       "missing field `title_total_bytes`", "."},
      {R"({"document_scope_id":"d","x":1})", std::string("unknown field `x`, expected ") + kVisibleDocumentKeys,
       "x"},
      {R"({"document_scope_id":"d","source":"preview"})", "unknown variant `preview`, expected `working` or `rendered`",
       "source"},
      {R"({"document_scope_id":"d","text_layer":"Processed"})",
       "unknown variant `Processed`, expected `source` or `processed`", "text_layer"},
      {R"(["d","mr",null,null,"T",1,false,"working",true,false,null,null])",
       "invalid length 12, expected struct VisibleDocumentContext with 13 elements", "."},
      {R"("d")", "invalid type: string \"d\", expected struct VisibleDocumentContext", "."},
  });
  // Null gives no document.
  EXPECT_EQ(test_support::decode_case<std::optional<VisibleDocumentContext>>("null"), std::nullopt);
}

TEST(DocumentContextCodec, SavedMetadataLabelsAndFolders) {
  const std::string bare = R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":1,)"
                           R"("title_truncated":false,"labels":null,"folder":null})";
  expect_canonical_texts<ContextSavedMetadata>({
      {R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":1,"title_truncated":false})", bare},
      {R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":1,"title_truncated":false,)"
       R"("labels":null,"folder":{}})",
       R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":1,"title_truncated":false,)"
       R"("labels":null,"folder":{"parent_folder_id":null,"draft_destination_folder_id":null}})"},
      {R"(["m","r","T",1,false,[["t2","t1"],[]],[null,"f"]])",
       R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":1,"title_truncated":false,)"
       R"("labels":{"tag_ids":["t2","t1"],"category_ids":[]},)"
       R"("folder":{"parent_folder_id":null,"draft_destination_folder_id":"f"}})"},
  });
  expect_refusals<ContextSavedMetadata>({
      {R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":1,"title_truncated":false,)"
       R"("labels":{"tag_ids":[]}})",
       "missing field `category_ids`", "labels"},
      {R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":1,"title_truncated":false,)"
       R"("folder":["p"]})",
       "invalid length 1, expected struct ContextFolder with 2 elements", "folder"},
      {R"({"memo_id":"m","pinned":true})",
       "unknown field `pinned`, expected one of `memo_id`, `revision`, `title`, `title_total_bytes`, "
       "`title_truncated`, `labels`, `folder`",
       "pinned"},
  });
  expect_refusals<ContextLabels>({
      {R"({"tag_ids":[],"category_ids":[],"x":1})", "unknown field `x`, expected `tag_ids` or `category_ids`", "x"},
  });
  expect_refusals<ContextFolder>({
      {R"({"folder_id":"f"})",
       "unknown field `folder_id`, expected `parent_folder_id` or `draft_destination_folder_id`", "folder_id"},
  });
  EXPECT_EQ(test_support::decode_case<std::optional<ContextSavedMetadata>>("null"), std::nullopt);
}

TEST(DocumentContextCodec, ViewListsAndScreens) {
  expect_canonical_texts<std::vector<ViewSummary>>({
      {"[]", "[]"},
  });
  expect_refusals<std::vector<ViewSummary>>({
      {"{}", "invalid type: map, expected a sequence", "."},
  });
  expect_canonical_texts<ViewScreen>({
      {R"({"agent_schedule":null})", R"("agent_schedule")"},
  });
  expect_refusals<ViewScreen>({
      {R"("Memos")",
       "unknown variant `Memos`, expected one of `application`, `document`, `attachments`, `memos`, `reminders`, "
       "`agent_schedule`, `folders`, `navigation`, `history`, `notifications`, `drafts`",
       "."},
  });
  expect_canonical_texts<TextLayer>({{R"({"processed":null})", R"("processed")"}});
  expect_refusals<TextLayer>({
      {R"("Processed")", "unknown variant `Processed`, expected `source` or `processed`", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
