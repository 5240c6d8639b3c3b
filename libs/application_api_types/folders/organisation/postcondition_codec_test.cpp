// The JSON forms of what an organisation write reports (folders, memos, preservations) and of the request of
// a folder creation: canonical text of accepted inputs, refusals with exact messages and paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/folders/folder_records.h"
#include "application_api_types/folders/folder_writes.h"
#include "application_api_types/folders/organisation_records.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_refusals;

constexpr std::string_view kMemo =
    R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","created_at":"c",)"
    R"("pinned":false,"tag_ids":[],"category_ids":[],"capabilities":{"can_edit":true,"can_create_reminder":true,)"
    R"("can_create_agent_plan":true}})";
constexpr std::string_view kMemoWritten =
    R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","created_at":"c",)"
    R"("expires_at":null,"pinned":false,"tag_ids":[],"category_ids":[],"parent_folder_id":null,)"
    R"("draft_destination_folder_id":null,"capabilities":{"can_edit":true,"can_create_reminder":true,)"
    R"("can_create_agent_plan":true,"can_select_text_layer":false}})";
constexpr std::string_view kPreservation =
    R"({"version":1,"memo_id":"m","before_revision":"a","revision":"b","source_byte_count":3,)"
    R"("source_content_digest":"d","plan_count":0,"plans_digest":"p"})";

std::string postconditions(std::string_view folders, std::string_view memos, std::string_view extra = "") {
  std::string text = R"({"folders":)" + std::string(folders) + R"(,"memos":)" + std::string(memos) +
                     R"(,"complete":true)";
  if (!extra.empty()) text += "," + std::string(extra);
  return text + "}";
}

TEST(PostconditionCodec, DecodedInputsWriteTheirCanonicalText) {
  const std::string folder_written =
      R"({"folder_id":"f","revision":"1","name":null,"show_as_single":false,"parent_folder_id":null,)"
      R"("child_count":2,"system_root":false})";
  const std::string empty = R"({"folders":[],"memos":[],"complete":true})";
  test_support::expect_canonical_texts<OrganizationPostconditions>({
      {postconditions("[]", "[]"), empty},
      {postconditions("[]", "[]", R"("preservations":[])"), empty},
      {R"([[],[],true])", empty},
      {postconditions(R"([{"folder_id":"f","revision":"1","name":null,"show_as_single":false,"child_count":2,)"
                      R"("system_root":false,"body":"ignored"}])",
                      "[" + std::string(kMemo) + "]", R"("preservations":[)" + std::string(kPreservation) + "]"),
       R"({"folders":[)" + folder_written + R"(],"memos":[)" + std::string(kMemoWritten) +
           R"(],"complete":true,"preservations":[)" + std::string(kPreservation) + "]}"},
      {R"([[["f","1",null,false,null,2,false]],[],true,[[1,"m","a","b",3,"d",0,"p"]]])",
       R"({"folders":[)" + folder_written + R"(],"memos":[],"complete":true,"preservations":[)" +
           std::string(kPreservation) + "]}"},
  });
  // The value form leaves out an empty preservation list, as the text form does.
  const auto emptied = decode_case<OrganizationPostconditions>(postconditions("[]", "[]", R"("preservations":[])"));
  EXPECT_FALSE(json::to_value(emptied).contains("preservations"));
  EXPECT_EQ(decode_case<MemoPreservation>(R"([4294967295,"m","a","b",0,"d",0,"p"])").version, 4294967295u);
}

TEST(PostconditionCodec, RefusedInputs) {
  const std::string memo_with_body = std::string(kMemo).insert(1, R"("body":"x",)");
  expect_refusals<OrganizationPostconditions>({
      {postconditions("[]", "[]", R"("body":1)"),
       "unknown field `body`, expected one of `folders`, `memos`, `complete`, `preservations`", "body"},
      {postconditions("[]", "[" + memo_with_body + "]"),
       "unknown field `body`, expected one of `memo_id`, `revision`, `title`, `source`, `lifecycle`, `created_at`, "
       "`expires_at`, `pinned`, `tag_ids`, `category_ids`, `parent_folder_id`, `draft_destination_folder_id`, "
       "`shared_folder_placement`, `capabilities`, `read_document`",
       "memos[0].body"},
      {postconditions("[]", "[]", R"("preservations":null)"), "invalid type: null, expected a sequence",
       "preservations"},
      {postconditions("[]", "[]", R"("preservations":[)" + std::string(kPreservation).insert(1, R"("body":1,)") +
                                      "]"),
       "unknown field `body`, expected one of `version`, `memo_id`, `before_revision`, `revision`, "
       "`source_byte_count`, `source_content_digest`, `plan_count`, `plans_digest`",
       "preservations[0].body"},
      {postconditions("[]", "[]", R"("preservations":[{"plan_count":-1}])"),
       "invalid value: integer `-1`, expected usize", "preservations[0].plan_count"},
      {postconditions("[]", "[]", R"("preservations":[{"version":4294967296}])"),
       "invalid value: integer `4294967296`, expected u32", "preservations[0].version"},
      {postconditions("[]", "[]", R"("preservations":[[1,"m","a","b",3,"d",0]])"),
       "invalid length 7, expected struct MemoPreservation with 8 elements", "preservations[0]"},
      {postconditions(R"([{"child_count":-1}])", "[]"), "invalid value: integer `-1`, expected usize",
       "folders[0].child_count"},
      {postconditions(R"([{"child_count":1.5}])", "[]"), "invalid type: floating point `1.5`, expected usize",
       "folders[0].child_count"},
      {postconditions(R"([{"folder_id":"f","revision":"1","child_count":0,"system_root":false}])", "[]"),
       "missing field `show_as_single`", "folders[0]"},
      {postconditions(R"([["f","1",null,false,null,2]])", "[]"),
       "invalid length 6, expected struct FolderSnapshot with 7 elements", "folders[0]"},
      {postconditions(R"({})", "[]"), "invalid type: map, expected a sequence", "folders"},
      {R"({"folders":[],"memos":[]})", "missing field `complete`", "."},
      {R"({"complete":true})", "missing field `folders`", "."},
      {R"([[],[]])", "invalid length 2, expected struct OrganizationPostconditions with 4 elements", "."},
      {R"([[],[],true,[],1])", "invalid length 5, expected fewer elements in array", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct OrganizationPostconditions", "."},
  });
}

struct AcceptedCreate {
  std::string input;
  FolderCreateRequest expected;
};

TEST(FolderCreateCodec, AcceptedRequests) {
  const FolderPrecondition parent{"f", "r"};
  const std::vector<AcceptedCreate> cases = {
      {R"({"parent":{"folder_id":"f","expected_revision":"r"},"idempotency_key":"k"})",
       {std::nullopt, std::nullopt, parent, false, std::nullopt, std::nullopt, "k"}},
      {R"({"parent":["f","r"],"idempotency_key":"k","shared_folder_ids":null,"name":null,"index":null,)"
       R"("contents":null})",
       {std::nullopt, std::nullopt, parent, false, std::nullopt, std::nullopt, "k"}},
      {R"({"parent":["f","r"],"idempotency_key":"k","shared_folder_ids":[],"index":0})",
       {std::vector<std::string>{}, std::nullopt, parent, false, json::Size{0}, std::nullopt, "k"}},
      {R"({"parent":["f","r"],"idempotency_key":"k","contents":{"items":[],"sources":[]},"show_as_single":true})",
       {std::nullopt, std::nullopt, parent, true, std::nullopt, FolderCreationContents{}, "k"}},
      {R"([["s"],"Name",["f","r"],true,3,[[[{"kind":"memo","memo_id":"m"},"7"]],[["g","2"]]],"k"])",
       {std::vector<std::string>{"s"}, "Name", parent, true, json::Size{3},
        FolderCreationContents{{{MemoFolderItem{"m"}, "7"}}, {{"g", "2"}}}, "k"}},
  };
  for (const AcceptedCreate& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(decode_case<FolderCreateRequest>(c.input), c.expected);
  }
}

TEST(FolderCreateCodec, RefusedRequests) {
  const std::string base = R"("parent":{"folder_id":"f","expected_revision":"r"},"idempotency_key":"k")";
  auto request = [&](std::string_view extra) { return "{" + base + "," + std::string(extra) + "}"; };
  expect_refusals<FolderCreateRequest>({
      {R"({"name":"n"})", "missing field `parent`", "."},
      {R"({"parent":["f","r"]})", "missing field `idempotency_key`", "."},
      {request(R"("show_as_single":null)"), "invalid type: null, expected a boolean", "show_as_single"},
      {request(R"("index":-1)"), "invalid value: integer `-1`, expected usize", "index"},
      {request(R"("index":1.5)"), "invalid type: floating point `1.5`, expected usize", "index"},
      {request(R"("shared_folder_ids":"s")"), "invalid type: string \"s\", expected a sequence",
       "shared_folder_ids"},
      {request(R"("contents":{})"), "missing field `items`", "contents"},
      {request(R"("contents":{"items":[]})"), "missing field `sources`", "contents"},
      {request(R"("path":"/x")"),
       "unknown field `path`, expected one of `shared_folder_ids`, `name`, `parent`, `show_as_single`, `index`, "
       "`contents`, `idempotency_key`",
       "path"},
      {R"({"parent":{"folder_id":"f","expected_revision":"r","path":"/x"},"idempotency_key":"k"})",
       "unknown field `path`, expected `folder_id` or `expected_revision`", "parent.path"},
      {request(R"("contents":{"items":[],"sources":[],"path":"/x"})"),
       "unknown field `path`, expected `items` or `sources`", "contents.path"},
      {request(R"("contents":{"items":[{"item":{"kind":"memo","memo_id":"m"},"expected_revision":"1",)"
               R"("path":"/x"}],"sources":[]})"),
       "unknown field `path`, expected `item` or `expected_revision`", "contents.items[0].path"},
      {request(R"("contents":{"items":[{"item":{"kind":"tag","memo_id":"m"},"expected_revision":"1"}],)"
               R"("sources":[]})"),
       "unknown variant `tag`, expected `memo` or `folder`", "contents.items[0].item.kind"},
      {R"({"parent":["f"],"idempotency_key":"k"})",
       "invalid length 1, expected struct FolderPrecondition with 2 elements", "parent"},
      {R"({"parent":{"folder_id":"f"},"idempotency_key":"k"})", "missing field `expected_revision`", "parent"},
      {R"({"parent":null,"idempotency_key":"k"})", "invalid type: null, expected struct FolderPrecondition",
       "parent"},
      {request(R"("contents":[[]])"), "invalid length 1, expected struct FolderCreationContents with 2 elements",
       "contents"},
      {request(R"("contents":"x")"), "invalid type: string \"x\", expected struct FolderCreationContents",
       "contents"},
      {R"([null,null,["f","r"],false,null,null])",
       "invalid length 6, expected struct FolderCreateRequest with 7 elements", "."},
      {R"([null,null,["f","r"],false,null,null,"k",1])", "invalid length 8, expected fewer elements in array",
       "."},
      {R"("k")", "invalid type: string \"k\", expected struct FolderCreateRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
