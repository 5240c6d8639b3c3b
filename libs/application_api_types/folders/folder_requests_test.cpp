#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/folders/folder_deletion.h"
#include "application_api_types/folders/folder_reads.h"
#include "application_api_types/folders/folder_writes.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(FolderReadRequests, PageRequest) {
  test_support::expect_normaliser_cases(
      &normalise_request<FolderPageRequest>,
      {
          {"{}", R"({"cursor":null,"limit":50,"parent_folder_id":null,"query":null})"},
          {R"({"query":null,"cursor":null})", R"({"cursor":null,"limit":50,"parent_folder_id":null,"query":null})"},
          {R"({"limit":0})", R"({"cursor":null,"limit":0,"parent_folder_id":null,"query":null})"},
          {R"({"limit":1000,"query":"work"})",
           R"({"cursor":null,"limit":1000,"parent_folder_id":null,"query":"work"})"},
          {R"(["p",null,10,null])", R"({"cursor":null,"limit":10,"parent_folder_id":"p","query":null})"},
          {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":2.0})", nullptr, "invalid type: floating point `2.0`, expected usize", "limit"},
          {R"({"limit":1e21})", nullptr, "invalid type: floating point `1e21`, expected usize", "limit"},
          {R"({"limit":"5"})", nullptr, "invalid type: string \"5\", expected usize", "limit"},
          {R"({"cursor":5,"zzz":1})", nullptr, "invalid type: integer `5`, expected a string", "cursor"},
          {R"({"depth":1})", nullptr,
           "unknown field `depth`, expected one of `parent_folder_id`, `query`, `limit`, `cursor`", "depth"},
          {R"(["p",null])", nullptr, "invalid length 3, expected struct FolderPageRequest with 4 elements"},
          {R"(["p",null,10,null,1])", nullptr, "invalid length 5, expected fewer elements in array"},
          {R"("p")", nullptr, "invalid type: string \"p\", expected struct FolderPageRequest"},
      });
}

TEST(FolderReadRequests, FolderAndContentsRequests) {
  test_support::expect_normaliser_cases(
      &normalise_request<FolderRequest>,
      {
          {R"({"folder_id":"group_root"})", R"({"folder_id":"group_root"})"},
          {R"({"folder_id":""})", R"({"folder_id":""})"},
          {R"(["f"])", R"({"folder_id":"f"})"},
          {"{}", nullptr, "missing field `folder_id`"},
          {R"({"folder_id":7})", nullptr, "invalid type: integer `7`, expected a string", "folder_id"},
          {R"({"folder_id":"f","limit":1})", nullptr, "unknown field `limit`, expected `folder_id`", "limit"},
          {"[]", nullptr, "invalid length 0, expected struct FolderRequest with 1 element"},
          {R"(["a","b"])", nullptr, "invalid length 2, expected fewer elements in array"},
          {R"("f")", nullptr, "invalid type: string \"f\", expected struct FolderRequest"},
      });
  test_support::expect_normaliser_cases(
      &normalise_request<FolderContentsRequest>,
      {
          {R"({"folder_id":"f"})", R"({"cursor":null,"folder_id":"f","limit":50})"},
          {R"(["f",20,null])", R"({"cursor":null,"folder_id":"f","limit":20})"},
          {R"(["f"])", nullptr, "invalid length 2, expected struct FolderContentsRequest with 3 elements"},
          {R"({"folder_id":"f","query":"x"})", nullptr,
           "unknown field `query`, expected one of `folder_id`, `limit`, `cursor`", "query"},
          {"null", nullptr, "invalid type: null, expected struct FolderContentsRequest"},
      });
}

TEST(FolderReadRequests, LongErrorsAreCutAtWholeCharacters) {
  // 300 two-byte characters: the message and the path keep their first 256 characters.
  std::string key;
  for (int i = 0; i < 300; ++i) key += "\xC3\xA9";
  const json::Json request = json::Json{{"folder_id", "f"}, {key, 1}};
  const auto refused = normalise_request<FolderRequest>(request);
  ASSERT_FALSE(refused.has_value());
  const std::string path = refused.error().details["argument_path"];
  const std::string message = refused.error().details["argument_error"];
  EXPECT_EQ(path, key.substr(0, 512));
  EXPECT_EQ(message.rfind("unknown field `", 0), 0u);
  EXPECT_EQ(message.size(), std::string("unknown field `").size() + (256 - 15) * 2);
}

TEST(FolderCreateRequests, Normaliser) {
  constexpr const char* kParent = R"("parent":{"folder_id":"p","expected_revision":"r"})";
  const std::string minimal = std::string("{") + kParent + R"(,"idempotency_key":"k"})";
  const std::string canonical =
      R"({"idempotency_key":"k","index":null,"name":null,"parent":{"expected_revision":"r","folder_id":"p"},)"
      R"("show_as_single":false})";
  const auto request = [&](const std::string& member) {
    return std::string("{") + kParent + R"(,"idempotency_key":"k",)" + member + "}";
  };
  const std::string local = request(R"("shared_folder_ids":[])");
  const std::string nulled = request(R"("shared_folder_ids":null,"contents":null,"index":null)");
  const std::string contents =
      request(R"("contents":{"items":[{"item":{"kind":"memo","memo_id":"m"},"expected_revision":"mr"}],"sources":[]})");
  const std::string no_sources = request(R"("contents":{"items":[]})");
  const std::string bad_element = request(R"("shared_folder_ids":["a",2])");
  const std::string unknown = request(R"("colour":"red")");
  test_support::expect_normaliser_cases(
      &normalise_request<FolderCreateRequest>,
      {
          {minimal.c_str(), canonical.c_str()},
          {nulled.c_str(), canonical.c_str()},
          {local.c_str(),
           R"({"idempotency_key":"k","index":null,"name":null,"parent":{"expected_revision":"r","folder_id":"p"},)"
           R"("shared_folder_ids":[],"show_as_single":false})"},
          {contents.c_str(),
           R"({"contents":{"items":[{"expected_revision":"mr","item":{"kind":"memo","memo_id":"m"}}],"sources":[]},)"
           R"("idempotency_key":"k","index":null,"name":null,"parent":{"expected_revision":"r","folder_id":"p"},)"
           R"("show_as_single":false})"},
          {R"([null,"n",["p","r"],true,3,null,"k"])",
           R"({"idempotency_key":"k","index":3,"name":"n","parent":{"expected_revision":"r","folder_id":"p"},)"
           R"("show_as_single":true})"},
          {no_sources.c_str(), nullptr, "missing field `sources`", "contents"},
          {bad_element.c_str(), nullptr, "invalid type: integer `2`, expected a string", "shared_folder_ids[1]"},
          {request(R"("show_as_single":null)").c_str(), nullptr, "invalid type: null, expected a boolean",
           "show_as_single"},
          {request(R"("index":-1)").c_str(), nullptr, "invalid value: integer `-1`, expected usize", "index"},
          {request(R"("shared_folder_ids":"a")").c_str(), nullptr, "invalid type: string \"a\", expected a sequence",
           "shared_folder_ids"},
          {R"({"parent":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected struct FolderPrecondition", "parent"},
          {R"({"parent":{"folder_id":"p"},"idempotency_key":"k"})", nullptr, "missing field `expected_revision`",
           "parent"},
          {"{}", nullptr, "missing field `parent`"},
          {R"({"parent":{"folder_id":"p","expected_revision":"r"}})", nullptr, "missing field `idempotency_key`"},
          {unknown.c_str(), nullptr,
           "unknown field `colour`, expected one of `shared_folder_ids`, `name`, `parent`, `show_as_single`, `index`, "
           "`contents`, `idempotency_key`",
           "colour"},
          {R"([null,"n",["p","r"],true,3,null])", nullptr,
           "invalid length 6, expected struct FolderCreateRequest with 7 elements"},
          {R"([null,"n"])", nullptr, "invalid length 2, expected struct FolderCreateRequest with 7 elements"},
          {R"([null,"n",["p","r"],true,3,null,"k",1])", nullptr, "invalid length 8, expected fewer elements in array"},
          {"true", nullptr, "invalid type: boolean `true`, expected struct FolderCreateRequest"},
      });
}

TEST(FolderWriteRequests, UpdateAndMove) {
  test_support::expect_normaliser_cases(
      &normalise_request<FolderUpdateRequest>,
      {
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k"})",
           R"({"expected_revision":"r","folder_id":"f","idempotency_key":"k","name":{"action":"keep"},)"
           R"("show_as_single":null})"},
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","name":{"action":"clear"}})",
           R"({"expected_revision":"r","folder_id":"f","idempotency_key":"k","name":{"action":"clear"},)"
           R"("show_as_single":null})"},
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","name":{"action":"set","value":"W"},)"
           R"("show_as_single":true})",
           R"({"expected_revision":"r","folder_id":"f","idempotency_key":"k",)"
           R"("name":{"action":"set","value":"W"},"show_as_single":true})"},
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","name":null})", nullptr,
           "invalid type: null, expected internally tagged enum FieldUpdate", "name"},
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","name":{"action":"rename"}})", nullptr,
           "unknown variant `rename`, expected one of `keep`, `clear`, `set`", "name.action"},
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","show_as_single":"yes"})", nullptr,
           "invalid type: string \"yes\", expected a boolean", "show_as_single"},
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","color":"red"})", nullptr,
           "unknown field `color`, expected one of `folder_id`, `expected_revision`, `name`, `show_as_single`, "
           "`idempotency_key`",
           "color"},
          {R"(["f","r"])", nullptr, "invalid length 3, expected struct FolderUpdateRequest with 5 elements"},
          {"[]", nullptr, "invalid length 0, expected struct FolderUpdateRequest with 5 elements"},
      });
  constexpr const char* kMoveCanonical =
      R"({"destination":{"expected_revision":"dr","folder_id":"d"},"expected_revision":"r","folder_id":"f",)"
      R"("idempotency_key":"k","index":null})";
  test_support::expect_normaliser_cases(
      &normalise_request<FolderMoveRequest>,
      {
          {R"({"folder_id":"f","expected_revision":"r","destination":{"folder_id":"d","expected_revision":"dr"},)"
           R"("idempotency_key":"k"})",
           kMoveCanonical},
          {R"({"folder_id":"f","expected_revision":"r","source":null,)"
           R"("destination":{"folder_id":"d","expected_revision":"dr"},"idempotency_key":"k"})",
           kMoveCanonical},
          {R"(["f","r",["s","sr"],["d","dr"],0,"k"])",
           R"({"destination":{"expected_revision":"dr","folder_id":"d"},"expected_revision":"r","folder_id":"f",)"
           R"("idempotency_key":"k","index":0,"source":{"expected_revision":"sr","folder_id":"s"}})"},
          {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k"})", nullptr,
           "missing field `destination`"},
          {R"({"folder_id":"f","expected_revision":"r","destination":{"folder_id":"d"},"idempotency_key":"k"})",
           nullptr, "missing field `expected_revision`", "destination"},
          {R"({"folder_id":"f","expected_revision":"r","destination":{"folder_id":"d","expected_revision":"dr",)"
           R"("name":"x"},"idempotency_key":"k"})",
           nullptr, "unknown field `name`, expected `folder_id` or `expected_revision`", "destination.name"},
          {R"({"folder_id":"f","expected_revision":"r","source":{"folder_id":1},"idempotency_key":"k"})", nullptr,
           "invalid type: integer `1`, expected a string", "source.folder_id"},
          {R"({"folder_id":"f","expected_revision":"r","destination":{"folder_id":"d","expected_revision":"dr"},)"
           R"("index":-1,"idempotency_key":"k"})",
           nullptr, "invalid value: integer `-1`, expected usize", "index"},
          {R"({"folder_id":"f","expected_revision":"r","destination":{"folder_id":"d","expected_revision":"dr"},)"
           R"("index":2.5,"idempotency_key":"k"})",
           nullptr, "invalid type: floating point `2.5`, expected usize", "index"},
          {R"({"folder_id":"f","expected_revision":"r","destination":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected struct FolderPrecondition", "destination"},
          {R"({"parent":"p"})", nullptr,
           "unknown field `parent`, expected one of `folder_id`, `expected_revision`, `source`, `destination`, "
           "`index`, `idempotency_key`",
           "parent"},
          {R"(["f","r"])", nullptr, "invalid length 3, expected struct FolderMoveRequest with 6 elements"},
          {R"(["f","r",null,["d","dr"]])", nullptr,
           "invalid length 4, expected struct FolderMoveRequest with 6 elements"},
      });
}

TEST(FolderWriteRequests, ReorderAndMemoMove) {
  test_support::expect_normaliser_cases(
      &normalise_request<FolderReorderRequest>,
      {
          {R"({"idempotency_key":"k","items":[],"expected_revision":"r","folder_id":"f"})",
           R"({"expected_revision":"r","folder_id":"f","idempotency_key":"k","items":[]})"},
          {R"(["f","r",[[{"kind":"folder","folder_id":"c"},"cr"]],"k"])",
           R"({"expected_revision":"r","folder_id":"f","idempotency_key":"k",)"
           R"("items":[{"expected_revision":"cr","item":{"folder_id":"c","kind":"folder"}}]})"},
          {R"({"folder_id":"f","expected_revision":"r","items":[]})", nullptr, "missing field `idempotency_key`"},
          {R"({"folder_id":"f","expected_revision":"r","items":[],"idempotency_key":"k","x":1})", nullptr,
           "unknown field `x`, expected one of `folder_id`, `expected_revision`, `items`, `idempotency_key`", "x"},
          {R"(["f","r",[]])", nullptr, "invalid length 3, expected struct FolderReorderRequest with 4 elements"},
          {"1", nullptr, "invalid type: integer `1`, expected struct FolderReorderRequest"},
      });
  constexpr const char* kDestination = R"("destination":{"folder_id":"group_root","expected_revision":"gr"})";
  const auto move = [&](const std::string& members) {
    return std::string("{") + kDestination + R"(,"idempotency_key":"k",)" + members + "}";
  };
  const std::string canonical =
      R"({"destination":{"expected_revision":"gr","folder_id":"group_root"},"idempotency_key":"k",)"
      R"("memos":[{"expected_revision":"mr","memo_id":"m"}]})";
  test_support::expect_normaliser_cases(
      &normalise_request<MemoMoveRequest>,
      {
          {move(R"("memos":[{"memo_id":"m","expected_revision":"mr"}])").c_str(), canonical.c_str()},
          {move(R"("memos":[{"memo_id":"m","expected_revision":"mr"}],"sources":[],"index":null)").c_str(),
           canonical.c_str()},
          {move(R"("memos":[],"sources":[{"folder_id":"a","expected_revision":"1"},)"
                R"({"folder_id":"b","expected_revision":"2"}],"index":0)")
               .c_str(),
           R"({"destination":{"expected_revision":"gr","folder_id":"group_root"},"idempotency_key":"k","index":0,)"
           R"("memos":[],"sources":[{"expected_revision":"1","folder_id":"a"},)"
           R"({"expected_revision":"2","folder_id":"b"}]})"},
          {R"([[],[],["d","dr"],null,"k"])",
           R"({"destination":{"expected_revision":"dr","folder_id":"d"},"idempotency_key":"k","memos":[]})"},
          {move(R"("memos":[],"sources":null)").c_str(), nullptr, "invalid type: null, expected a sequence",
           "sources"},
          {move(R"("memos":[{"expected_revision":"mr"}])").c_str(), nullptr, "missing field `memo_id`", "memos[0]"},
          {move(R"("memos":[],"index":-2)").c_str(), nullptr, "invalid value: integer `-2`, expected usize", "index"},
          {move(R"("memos":[],"index":0.5)").c_str(), nullptr, "invalid type: floating point `0.5`, expected usize",
           "index"},
          {R"({"memos":[],"destination":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected struct FolderPrecondition", "destination"},
          {R"([[],[],["d","dr"]])", nullptr, "invalid length 4, expected struct MemoMoveRequest with 5 elements"},
      });
}

TEST(FolderDeletionRequests, PreviewAndDelete) {
  test_support::expect_normaliser_cases(
      &normalise_request<FolderDeletePreviewRequest>,
      {
          {R"({"folder_id":"f","policy":"delete_all"})", R"({"folder_id":"f","policy":"delete_all"})"},
          {R"(["f","delete_all"])", R"({"folder_id":"f","policy":"delete_all"})"},
          {R"({"folder_id":"","policy":{"delete_memos":null}})", R"({"folder_id":"","policy":"delete_memos"})"},
          {R"({"folder_id":"f"})", nullptr, "missing field `policy`"},
          {R"({"folder_id":"f","policy":"Delete_All"})", nullptr,
           "unknown variant `Delete_All`, expected one of `keep_contents`, `delete_memos`, `delete_subfolders`, "
           "`delete_all`",
           "policy"},
          {R"({"folder_id":"f","policy":1})", nullptr, "invalid type: integer `1`, expected string or map", "policy"},
          {R"({"folder_id":"f","policy":null})", nullptr, "invalid type: null, expected string or map", "policy"},
          {R"({"folder_id":"f","policy":{}})", nullptr, "invalid value: map, expected map with a single key",
           "policy"},
          {R"({"folder_id":"f","policy":"keep_contents","force":true})", nullptr,
           "unknown field `force`, expected `folder_id` or `policy`", "force"},
          {R"(["f"])", nullptr, "invalid length 1, expected struct FolderDeletePreviewRequest with 2 elements"},
          {R"(["f","delete_all","x"])", nullptr, "invalid length 3, expected fewer elements in array"},
      });
  test_support::expect_normaliser_cases(
      &normalise_request<FolderDeleteRequest>,
      {
          {R"({"folder_id":"f","expected_revision":"r","expected_impact_revision":"i","policy":"keep_contents",)"
           R"("idempotency_key":"k"})",
           R"({"expected_impact_revision":"i","expected_revision":"r","folder_id":"f","idempotency_key":"k",)"
           R"("policy":"keep_contents"})"},
          {R"({"folder_id":7,"expected_revision":"r"})", nullptr, "invalid type: integer `7`, expected a string",
           "folder_id"},
          {R"({"folder_id":7,"aaa":1})", nullptr,
           "unknown field `aaa`, expected one of `folder_id`, `expected_revision`, `expected_impact_revision`, "
           "`policy`, `idempotency_key`",
           "aaa"},
          {R"({"folder_id":"f","expected_revision":"r","policy":"delete_all"})", nullptr,
           "missing field `expected_impact_revision`"},
          {R"({"folder_id":"f","expected_revision":null})", nullptr, "invalid type: null, expected a string",
           "expected_revision"},
          {"null", nullptr, "invalid type: null, expected struct FolderDeleteRequest"},
          {R"(["f","r","i","delete_all"])", nullptr,
           "invalid length 4, expected struct FolderDeleteRequest with 5 elements"},
      });
}

TEST(FolderRecordSchemas, RequestsAndResults) {
  const json::Json page_request = root_contract<FolderPageRequest>();
  EXPECT_FALSE(page_request.contains("required"));
  EXPECT_FALSE(page_request.contains("$defs"));
  EXPECT_EQ(page_request["title"], "FolderPageRequest");
  EXPECT_EQ(page_request["additionalProperties"], false);
  EXPECT_EQ(page_request["properties"]["limit"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}, {"default", 50}}));
  EXPECT_EQ(page_request["properties"]["cursor"], (json::Json{{"type", json::Json::array({"string", "null"})}}));

  const json::Json page = root_contract<FolderPage>();
  EXPECT_FALSE(page.contains("additionalProperties"));
  EXPECT_EQ(page["required"], json::Json::array({"items"}));
  EXPECT_EQ(page["properties"]["items"]["items"], (json::Json{{"$ref", "#/$defs/FolderSnapshot"}}));

  const json::Json contents = root_contract<FolderContents>();
  EXPECT_FALSE(contents.contains("additionalProperties"));
  EXPECT_EQ(contents["required"], json::Json::array({"folder", "items"}));
  for (const char* name : {"FolderSnapshot", "FolderChild", "FolderItem"}) {
    EXPECT_TRUE(contents["$defs"].contains(name)) << name;
  }

  const json::Json create = root_contract<FolderCreateRequest>();
  EXPECT_EQ(create["required"], json::Json::array({"parent", "idempotency_key"}));
  EXPECT_EQ(create["properties"]["show_as_single"], (json::Json{{"type", "boolean"}, {"default", false}}));
  EXPECT_EQ(create["properties"]["shared_folder_ids"],
            (json::Json{{"type", json::Json::array({"array", "null"})},
                        {"items", {{"type", "string"}}},
                        {"description",
                         "Omit to use the device default; an empty list deliberately keeps this folder Local."}}));
  EXPECT_EQ(create["properties"]["contents"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/FolderCreationContents"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(create["properties"]["index"],
            (json::Json{{"type", json::Json::array({"integer", "null"})}, {"format", "uint"}, {"minimum", 0}}));
  EXPECT_EQ(create["$defs"]["FolderPrecondition"]["required"], json::Json::array({"folder_id", "expected_revision"}));

  const json::Json result = root_contract<FolderMutationResult>();
  EXPECT_EQ(result["title"], "FolderMutationResult");
  EXPECT_EQ(result["$schema"], "https://json-schema.org/draft/2020-12/schema");
  EXPECT_FALSE(result.contains("additionalProperties"));
  EXPECT_EQ(result["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
  EXPECT_EQ(result["properties"]["postconditions"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/OrganizationPostconditions"}}, {{"type", "null"}}}}}));
  for (const char* name : {"OrganizationPostconditions", "FolderSnapshot", "MemoSnapshot", "MemoPreservation"}) {
    EXPECT_TRUE(result["$defs"].contains(name)) << name;
  }

  const json::Json update = root_contract<FolderUpdateRequest>();
  EXPECT_EQ(update["required"], json::Json::array({"folder_id", "expected_revision", "idempotency_key"}));
  EXPECT_EQ(update["properties"]["name"]["default"], (json::Json{{"action", "keep"}}));
  EXPECT_EQ(update["properties"]["show_as_single"], (json::Json{{"type", json::Json::array({"boolean", "null"})}}));

  const json::Json move = root_contract<FolderMoveRequest>();
  EXPECT_EQ(move["required"], json::Json::array({"folder_id", "expected_revision", "destination", "idempotency_key"}));
  const std::string source_text = move["properties"]["source"]["description"];
  EXPECT_EQ(source_text.size(), 134u);
  EXPECT_EQ(move["properties"]["source"]["anyOf"][0], (json::Json{{"$ref", "#/$defs/FolderPrecondition"}}));
  EXPECT_FALSE(move["properties"]["source"].contains("default"));

  const json::Json reorder = root_contract<FolderReorderRequest>();
  EXPECT_EQ(reorder["properties"]["items"]["items"], (json::Json{{"$ref", "#/$defs/FolderItemPrecondition"}}));
  EXPECT_TRUE(reorder["$defs"].contains("FolderItem"));

  const json::Json memo_move = root_contract<MemoMoveRequest>();
  EXPECT_EQ(memo_move["required"], json::Json::array({"memos", "destination", "idempotency_key"}));
  EXPECT_EQ(memo_move["additionalProperties"], false);
  EXPECT_FALSE(memo_move["properties"]["sources"].contains("default"));

  const json::Json impact = root_contract<FolderDeleteImpact>();
  EXPECT_FALSE(impact.contains("additionalProperties"));
  EXPECT_EQ(impact["required"],
            json::Json::array({"folder_id", "revision", "policy", "impact_revision", "affected_resources",
                               "deleted_folder_ids", "deleted_memo_ids", "unfiled_memo_ids", "promoted_folder_ids",
                               "removed_plan_ids", "retained_report_ids", "blocked_memo_ids"}));
  EXPECT_EQ(impact["properties"].size(), 12u);
  EXPECT_FALSE(impact["$defs"].contains("FolderDeletionEffects"));
  EXPECT_EQ(impact["properties"]["affected_resources"]["items"], (json::Json{{"$ref", "#/$defs/ResourceVersion"}}));
  EXPECT_EQ(impact["$defs"]["FolderDeletePolicy"],
            (json::Json{{"type", "string"},
                        {"enum", {"keep_contents", "delete_memos", "delete_subfolders", "delete_all"}},
                        {"description", "The four choices exposed by the native folder deletion dialog."}}));

  const json::Json deleted = root_contract<FolderDeleteResult>();
  EXPECT_FALSE(deleted.contains("additionalProperties"));
  EXPECT_EQ(deleted["required"],
            json::Json::array({"operation_id", "affected_ids", "status", "deleted_folder_ids", "deleted_memo_ids",
                               "unfiled_memo_ids", "promoted_folder_ids", "removed_plan_ids",
                               "retained_report_ids"}));
}

TEST(FolderRecordWriters, DeletionEffectsSitAtTheTopLevel) {
  FolderDeleteResult result;
  result.effects.unfiled_memo_ids = {"m"};
  const json::Json written = json::to_value(result);
  EXPECT_FALSE(written.contains("effects"));
  EXPECT_EQ(written["unfiled_memo_ids"], json::Json::array({"m"}));
  EXPECT_EQ(written["retained_report_ids"], json::Json::array());
  EXPECT_EQ(json::decode_value<FolderDeleteResult>(written).value(), result);
}

TEST(FolderRecordWriters, MutationResultLeavesOutAbsentEvidence) {
  FolderMutationResult result;
  result.receipt.operation_id = "op";
  EXPECT_FALSE(json::to_value(result).contains("postconditions"));
  result.postconditions = OrganizationPostconditions{};
  const json::Json written = json::to_value(result);
  EXPECT_EQ(written["postconditions"], (json::Json{{"complete", true}, {"folders", json::Json::array()},
                                                   {"memos", json::Json::array()}}));
  EXPECT_EQ(written["operation_id"], "op");
  result.postconditions->preservations.push_back(MemoPreservation{});
  EXPECT_EQ(json::to_value(result)["postconditions"]["preservations"][0]["version"], 1);
}

}  // namespace
}  // namespace quillet::application_api_types
