#include <gtest/gtest.h>

#include <string>

#include "application_api_types/app_context/app_context.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/request_context/captured_context.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

constexpr const char* kEmptyAppContextText =
    R"({"state":"available","scope":null,"document":null,"candidates":[],"saved_metadata":null})";
constexpr const char* kPlainVisibleDocumentText =
    R"({"document_scope_id":"d","metadata_revision":"mr","memo_id":null,"text_layer":null,"title":"T",)"
    R"("title_total_bytes":0,"title_truncated":false,"source":"working","dirty":false,"read_only":false,)"
    R"("base_revision":null,"selection_available":null,"pending_input":false})";

// Absent and null optional members both hold nothing and are written as null; enumerations may be named by a
// one-member map with a null value; the array form gives every field by position.
TEST(AppContextSnapshotCodec, ReadsEveryFormToOneRecord) {
  test_support::expect_canonical_texts<AppContextSnapshot>({
      {R"({"state":"available","candidates":[]})", kEmptyAppContextText},
      {R"({"state":{"available":null},"candidates":[],"scope":null,"document":null,"saved_metadata":null})",
       kEmptyAppContextText},
      {R"(["available",null,null,[],null])", kEmptyAppContextText},
      {R"({"state":{"ambiguous":null},"candidates":[["s","v","Memos","7","memos"]]})",
       R"({"state":"ambiguous","scope":null,"document":null,"candidates":[{"scope_id":"s","view_id":"v",)"
       R"("label":"Memos","revision":"7","screen":"memos"}],"saved_metadata":null})"},
  });
  // Written into a JSON value, the keys stand in byte order.
  const auto empty = test_support::decode_case<AppContextSnapshot>(R"({"state":"available","candidates":[]})");
  EXPECT_EQ(json::write_compact(json::to_value(empty)),
            R"({"candidates":[],"document":null,"saved_metadata":null,"scope":null,"state":"available"})");

  test_support::expect_canonical_texts<VisibleDocumentContext>({
      {R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_total_bytes":0,)"
       R"("title_truncated":false,"source":"working","dirty":false,"read_only":false,"pending_input":false})",
       kPlainVisibleDocumentText},
      {R"({"document_scope_id":"d","metadata_revision":"mr","memo_id":null,"title":"T","title_total_bytes":0,)"
       R"("title_truncated":false,"source":"working","dirty":false,"read_only":false,"selection_available":null,)"
       R"("pending_input":false})",
       kPlainVisibleDocumentText},
      {R"(["d","mr",null,null,"T",0,false,"working",false,false,null,null,false])", kPlainVisibleDocumentText},
      {R"({"document_scope_id":"d","metadata_revision":"mr","memo_id":"m","text_layer":{"processed":null},)"
       R"("title":"T","title_total_bytes":18446744073709551615,"title_truncated":true,"source":"rendered",)"
       R"("dirty":true,"read_only":true,"base_revision":"b","selection_available":true,"pending_input":true})",
       R"({"document_scope_id":"d","metadata_revision":"mr","memo_id":"m","text_layer":"processed","title":"T",)"
       R"("title_total_bytes":18446744073709551615,"title_truncated":true,"source":"rendered","dirty":true,)"
       R"("read_only":true,"base_revision":"b","selection_available":true,"pending_input":true})"},
  });
  test_support::expect_canonical_texts<ContextSavedMetadata>({
      {R"({"memo_id":"m","revision":"r","title":"","title_total_bytes":0,"title_truncated":false,)"
       R"("labels":{"tag_ids":[],"category_ids":["c","c"]},"folder":{}})",
       R"({"memo_id":"m","revision":"r","title":"","title_total_bytes":0,"title_truncated":false,)"
       R"("labels":{"tag_ids":[],"category_ids":["c","c"]},)"
       R"("folder":{"parent_folder_id":null,"draft_destination_folder_id":null}})"},
      {R"(["m","r","T",3,true,null,["p","d"]])",
       R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":3,"title_truncated":true,"labels":null,)"
       R"("folder":{"parent_folder_id":"p","draft_destination_folder_id":"d"}})"},
  });
  test_support::expect_canonical_texts<CapturedTextSummary>({
      {R"({"byte_count":0,"sha256":"x"})", R"({"byte_count":0,"sha256":"x"})"},
      {R"([12,""])", R"({"byte_count":12,"sha256":""})"},
  });
}

TEST(AppContextSnapshotCodec, RefusesWithTheRecordsTexts) {
  const std::string snapshot_keys =
      "expected one of `state`, `scope`, `document`, `candidates`, `saved_metadata`";
  test_support::expect_refusals<AppContextSnapshot>({
      {R"({"state":"available"})", "missing field `candidates`", "."},
      {R"({"candidates":[]})", "missing field `state`", "."},
      {R"({"state":"available","candidates":null})", "invalid type: null, expected a sequence", "candidates"},
      {R"({"state":"available","candidates":[],"view":1})", "unknown field `view`, " + snapshot_keys, "view"},
      {R"({"view":1})", "unknown field `view`, " + snapshot_keys, "view"},
      {R"({"zone":1,"view":1,"state":"available","candidates":[]})", "unknown field `view`, " + snapshot_keys,
       "view"},
      {R"({"state":{},"candidates":[]})", "invalid value: map, expected map with a single key", "state"},
      {R"({"state":{"available":null,"ambiguous":null},"candidates":[]})",
       "invalid value: map, expected map with a single key", "state"},
      {R"({"state":"Available","candidates":[]})",
       "unknown variant `Available`, expected one of `available`, `no_document`, `ambiguous`, `unavailable`",
       "state"},
      {R"({"state":3,"candidates":[]})", "invalid type: integer `3`, expected string or map", "state"},
      {R"(["available",null,null,[]])", "invalid length 4, expected struct AppContextSnapshot with 5 elements", "."},
      {R"(["available",null,null,[],null,null])", "invalid length 6, expected fewer elements in array", "."},
      {R"("available")", "invalid type: string \"available\", expected struct AppContextSnapshot", "."},
  });
  const auto document_with = [](const std::string& member) {
    return R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_total_bytes":0,)"
           R"("title_truncated":false,"source":"working","dirty":false,"read_only":false,"pending_input":false,)" +
           member + "}";
  };
  test_support::expect_refusals<VisibleDocumentContext>({
      {R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_total_bytes":0,)"
       R"("title_truncated":false,"source":"working","dirty":false,"read_only":false})",
       "missing field `pending_input`", "."},
      {document_with(R"("text_layer":{"processed":true})"), "invalid type: boolean `true`, expected unit",
       "text_layer.processed"},
      {document_with(R"("text_layer":"Source")"), "unknown variant `Source`, expected `source` or `processed`",
       "text_layer"},
      {R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_total_bytes":0,)"
       R"("title_truncated":false,"source":"preview","dirty":false,"read_only":false,"pending_input":false})",
       "unknown variant `preview`, expected `working` or `rendered`", "source"},
      {R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_total_bytes":-1,)"
       R"("title_truncated":false,"source":"working","dirty":false,"read_only":false,"pending_input":false})",
       "invalid value: integer `-1`, expected usize", "title_total_bytes"},
      {R"({"document_scope_id":"d","metadata_revision":"mr","title":"T","title_total_bytes":1.5,)"
       R"("title_truncated":false,"source":"working","dirty":false,"read_only":false,"pending_input":false})",
       "invalid type: floating point `1.5`, expected usize", "title_total_bytes"},
      {document_with(R"("selection_available":"yes")"), "invalid type: string \"yes\", expected a boolean",
       "selection_available"},
  });
  test_support::expect_refusals<ContextLabels>({
      {R"({"tag_ids":[]})", "missing field `category_ids`", "."},
      {R"({"tag_ids":[1],"category_ids":[]})", "invalid type: integer `1`, expected a string", "tag_ids[0]"},
      {R"({"tag_ids":null,"category_ids":[]})", "invalid type: null, expected a sequence", "tag_ids"},
      {R"({"tag_ids":[],"category_ids":[],"folder_ids":[]})",
       "unknown field `folder_ids`, expected `tag_ids` or `category_ids`", "folder_ids"},
      {R"([[]])", "invalid length 1, expected struct ContextLabels with 2 elements", "."},
  });
  test_support::expect_refusals<ContextFolder>({
      {R"({"folder_id":"f"})",
       "unknown field `folder_id`, expected `parent_folder_id` or `draft_destination_folder_id`", "folder_id"},
      {R"(["p"])", "invalid length 1, expected struct ContextFolder with 2 elements", "."},
  });
  test_support::expect_refusals<ContextSavedMetadata>({
      {R"({"memo_id":"m","revision":"r","title":"T","title_total_bytes":0,"title_truncated":false,"tags":[]})",
       "unknown field `tags`, expected one of `memo_id`, `revision`, `title`, `title_total_bytes`, "
       "`title_truncated`, `labels`, `folder`",
       "tags"},
      {R"(["m","r","T",0,false,null])", "invalid length 6, expected struct ContextSavedMetadata with 7 elements",
       "."},
  });
  test_support::expect_refusals<CapturedTextSummary>({
      {R"({"sha256":"x"})", "missing field `byte_count`", "."},
      {R"({"byte_count":0,"sha256":"x","text":""})", "unknown field `text`, expected `byte_count` or `sha256`",
       "text"},
      {R"([0])", "invalid length 1, expected struct CapturedTextSummary with 2 elements", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
