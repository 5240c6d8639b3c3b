#include <map>
#include <string>

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/folders/organisation/memo_preservation.h"
#include "application_api_types/folders/organisation_records.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::decode_case;
using test_support::expect_normaliser_cases;
using test_support::expect_refusals;

TEST(FolderGuards, FolderPrecondition) {
  const FolderPrecondition root{"group_root", "r"};
  EXPECT_EQ(decode_case<FolderPrecondition>(R"({"expected_revision":"r","folder_id":"group_root"})"), root);
  EXPECT_EQ(decode_case<FolderPrecondition>(R"(["group_root","r"])"), root);
  EXPECT_EQ(decode_case<FolderPrecondition>(R"({"folder_id":"","expected_revision":""})"), (FolderPrecondition{}));
  EXPECT_EQ(json::to_value(root), (json::Json{{"folder_id", "group_root"}, {"expected_revision", "r"}}));
  expect_refusals<FolderPrecondition>({
      {R"({"folder_id":"f","expected_revision":"r","name":"x"})",
       "unknown field `name`, expected `folder_id` or `expected_revision`", "name"},
      {R"({"folder_id":"f"})", "missing field `expected_revision`", "."},
      {"{}", "missing field `folder_id`", "."},
      {R"(["f"])", "invalid length 1, expected struct FolderPrecondition with 2 elements", "."},
      {R"(["f","r","x"])", "invalid length 3, expected fewer elements in array", "."},
      {R"({"folder_id":"f","expected_revision":3})", "invalid type: integer `3`, expected a string",
       "expected_revision"},
      {"null", "invalid type: null, expected struct FolderPrecondition", "."},
  });
  const json::Json schema = json::root_schema<FolderPrecondition>();
  EXPECT_EQ(schema["required"], json::Json::array({"folder_id", "expected_revision"}));
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_EQ(json::spec_of<FolderPrecondition>().identity, "application_api_types::folders::FolderPrecondition");
}

TEST(FolderGuards, ItemPreconditionsAndItems) {
  using Items = std::vector<FolderItemPrecondition>;
  const Items items = decode_case<Items>(
      R"([{"item":{"kind":"memo","memo_id":"m"},"expected_revision":"a"},{"item":["folder","f"],"expected_revision":"b"}])");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].item, FolderItem(FolderFolderItem{"f"}));
  EXPECT_EQ(json::to_value(items[1]),
            (json::Json{{"item", {{"kind", "folder"}, {"folder_id", "f"}}}, {"expected_revision", "b"}}));
  EXPECT_TRUE(decode_case<Items>("[]").empty());
  expect_refusals<Items>({
      {"null", "invalid type: null, expected a sequence", "."},
      {R"([{"item":{"kind":"memo","memo_id":"m"},"expected_revision":"a"},{"item":{"kind":"memo","memo_id":"n"}},)"
       R"({"item":{"kind":"memo","memo_id":"o"},"expected_revision":"c"}])",
       "missing field `expected_revision`", "[1]"},
      {R"([{"expected_revision":"a"}])", "missing field `item`", "[0]"},
      {R"([{"item":{"kind":"memo","memo_id":"m"},"expected_revision":"a","x":1}])",
       "unknown field `x`, expected `item` or `expected_revision`", "[0].x"},
      {R"([[["memo","m"]]])", "invalid length 1, expected struct FolderItemPrecondition with 2 elements", "[0]"},
      {R"([[["memo","m"],"a","b"]])", "invalid length 3, expected fewer elements in array", "[0]"},
      {R"([5])", "invalid type: integer `5`, expected struct FolderItemPrecondition", "[0]"},
      // A failure inside the item is reported at the item.
      {R"([{"item":{"memo_id":"m"},"expected_revision":"a"}])", "missing field `kind`", "[0].item"},
      {R"([{"item":{"kind":"memo","folder_id":"f"},"expected_revision":"a"}])",
       "unknown field `folder_id`, expected `memo_id`", "[0].item"},
      {R"([{"item":{"kind":"Memo","memo_id":"m"},"expected_revision":"a"}])",
       "unknown variant `Memo`, expected `memo` or `folder`", "[0].item.kind"},
      {R"([{"item":{"kind":"memos","memo_id":"m"},"expected_revision":"a"}])",
       "unknown variant `memos`, expected `memo` or `folder`", "[0].item.kind"},
      {R"([{"item":["folder"],"expected_revision":"a"}])",
       "invalid length 0, expected struct variant FolderItem::Folder with 1 element", "[0].item"},
      {R"([{"item":{"kind":"folder","folder_id":7},"expected_revision":"a"}])",
       "invalid type: integer `7`, expected a string", "[0].item"},
      {R"([{"item":"m","expected_revision":"a"}])", R"(invalid type: string "m", expected internally tagged enum FolderItem)",
       "[0].item"},
  });
}

TEST(FolderGuards, CreationContents) {
  using Contents = std::optional<FolderCreationContents>;
  EXPECT_EQ(decode_case<Contents>("null"), std::nullopt);
  EXPECT_EQ(decode_case<Contents>(R"({"items":[],"sources":[]})"), FolderCreationContents{});
  EXPECT_EQ(decode_case<Contents>("[[],[]]"), FolderCreationContents{});
  EXPECT_EQ(json::to_value(FolderCreationContents{}),
            (json::Json{{"items", json::Json::array()}, {"sources", json::Json::array()}}));
  expect_refusals<Contents>({
      {R"({"items":[]})", "missing field `sources`", "."},
      {R"({"sources":[]})", "missing field `items`", "."},
      {R"({"items":[],"sources":[],"parent":"p"})", "unknown field `parent`, expected `items` or `sources`", "parent"},
      {"[[]]", "invalid length 1, expected struct FolderCreationContents with 2 elements", "."},
      {R"("x")", R"(invalid type: string "x", expected struct FolderCreationContents)", "."},
      {R"({"items":[],"sources":[{"folder_id":"f"}]})", "missing field `expected_revision`", "sources[0]"},
  });
  const json::Json schema = json::root_schema<FolderCreationContents>();
  EXPECT_EQ(schema["required"], json::Json::array({"items", "sources"}));
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_EQ(schema["$defs"]["FolderItemPrecondition"]["additionalProperties"], false);
  EXPECT_EQ(schema["$defs"]["FolderItemPrecondition"]["required"], json::Json::array({"item", "expected_revision"}));
}

TEST(FolderRequests, ReorderRequest) {
  constexpr const char* kCanonical =
      R"({"expected_revision":"r","folder_id":"f","idempotency_key":"k",)"
      R"("items":[{"expected_revision":"a","item":{"kind":"memo","memo_id":"m"}}]})";
  expect_normaliser_cases(
      &normalise_request<FolderReorderRequest>,
      {
          {R"({"idempotency_key":"k","items":[{"item":{"memo_id":"m","kind":"memo"},"expected_revision":"a"}],)"
           R"("expected_revision":"r","folder_id":"f"})",
           kCanonical},
          {R"(["f","r",[[["memo","m"],"a"]],"k"])", kCanonical},
          {R"({"folder_id":"f","expected_revision":"r","items":[],"idempotency_key":"k"})",
           R"({"expected_revision":"r","folder_id":"f","idempotency_key":"k","items":[]})"},
          {R"({"folder_id":"f","expected_revision":"r","items":[]})", nullptr, "missing field `idempotency_key`"},
          {R"({"folder_id":"f","expected_revision":"r","items":[],"idempotency_key":"k","x":1})", nullptr,
           "unknown field `x`, expected one of `folder_id`, `expected_revision`, `items`, `idempotency_key`", "x"},
          {R"(["f","r",[]])", nullptr, "invalid length 3, expected struct FolderReorderRequest with 4 elements"},
          {"1", nullptr, "invalid type: integer `1`, expected struct FolderReorderRequest"},
      });
  EXPECT_EQ(json::root_schema<FolderReorderRequest>()["properties"]["items"]["items"],
            (json::Json{{"$ref", "#/$defs/FolderItemPrecondition"}}));
}

TEST(FolderRequests, MemoMoveRequest) {
  constexpr const char* kPlain =
      R"({"destination":{"expected_revision":"d","folder_id":"group_root"},"idempotency_key":"k",)"
      R"("memos":[{"expected_revision":"r","memo_id":"m"}]})";
  expect_normaliser_cases(
      &normalise_request<MemoMoveRequest>,
      {
          {R"({"memos":[{"memo_id":"m","expected_revision":"r"}],"destination":{"folder_id":"group_root",)"
           R"("expected_revision":"d"},"idempotency_key":"k"})",
           kPlain},
          {R"({"memos":[{"memo_id":"m","expected_revision":"r"}],"sources":[],"index":null,)"
           R"("destination":{"folder_id":"group_root","expected_revision":"d"},"idempotency_key":"k"})",
           kPlain},
          {R"([[["m","r"]],[],["group_root","d"],null,"k"])", kPlain},
          {R"({"memos":[],"sources":[["a","1"],["b","2"]],"destination":["f","d"],"index":0,"idempotency_key":"k"})",
           R"({"destination":{"expected_revision":"d","folder_id":"f"},"idempotency_key":"k","index":0,"memos":[],)"
           R"("sources":[{"expected_revision":"1","folder_id":"a"},{"expected_revision":"2","folder_id":"b"}]})"},
          {R"({"memos":[],"destination":["f","d"],"index":-1,"idempotency_key":"k"})", nullptr,
           "invalid value: integer `-1`, expected usize", "index"},
          {R"({"memos":[],"destination":["f","d"],"index":1.5,"idempotency_key":"k"})", nullptr,
           "invalid type: floating point `1.5`, expected usize", "index"},
          {R"({"memos":[],"destination":null,"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected struct FolderPrecondition", "destination"},
          {R"({"memos":[],"sources":null,"destination":["f","d"],"idempotency_key":"k"})", nullptr,
           "invalid type: null, expected a sequence", "sources"},
          {R"({"memos":[{"expected_revision":"r"}],"destination":["f","d"],"idempotency_key":"k"})", nullptr,
           "missing field `memo_id`", "memos[0]"},
          {R"({"destination":["f","d"],"idempotency_key":"k"})", nullptr, "missing field `memos`"},
          {R"({"memos":[],"idempotency_key":"k"})", nullptr, "missing field `destination`"},
          // sources and index take their defaults; the key is what is missing.
          {R"([[],[],["f","d"]])", nullptr, "invalid length 4, expected struct MemoMoveRequest with 5 elements"},
          {R"([[],[],["f","d"],null,"k",1])", nullptr, "invalid length 6, expected fewer elements in array"},
          {R"({"memos":[],"destination":["f","d"],"idempotency_key":"k","folder_id":"f"})", nullptr,
           "unknown field `folder_id`, expected one of `memos`, `sources`, `destination`, `index`, `idempotency_key`",
           "folder_id"},
      });
  const json::Json schema = json::root_schema<MemoMoveRequest>();
  EXPECT_EQ(schema["title"], "MemoMoveRequest");
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_EQ(schema["required"], json::Json::array({"memos", "destination", "idempotency_key"}));
  EXPECT_EQ(schema["properties"]["index"],
            (json::Json{{"type", json::Json::array({"integer", "null"})},
                        {"format", "uint"},
                        {"minimum", 0},
                        {"description", "Position in destination contents after removing the selected memos."}}));
  EXPECT_EQ(schema["properties"]["sources"],
            (json::Json{{"type", "array"},
                        {"items", {{"$ref", "#/$defs/FolderPrecondition"}}},
                        {"description",
                         "Normally omit: current source parents are determined atomically.\n"
                         "A nonempty list explicitly guards the exact source parent set/versions."}}));
  EXPECT_TRUE(schema["$defs"].contains("MemoPrecondition"));
}

TEST(FolderDeletePolicyWords, DecodeEncodeAndSchema) {
  EXPECT_EQ(decode_case<FolderDeletePolicy>(R"("delete_all")"), FolderDeletePolicy::DeleteAll);
  EXPECT_EQ(static_cast<int>(FolderDeletePolicy::DeleteAll), 3);
  EXPECT_EQ(json::to_value(FolderDeletePolicy::DeleteAll), "delete_all");
  EXPECT_EQ(decode_case<FolderDeletePolicy>(R"({"delete_memos":null})"), FolderDeletePolicy::DeleteMemos);
  const std::string words = "expected one of `keep_contents`, `delete_memos`, `delete_subfolders`, `delete_all`";
  expect_refusals<FolderDeletePolicy>({
      {R"("Delete_all")", core::concat({"unknown variant `Delete_all`, ", words}), "."},
      {R"("delete-all")", core::concat({"unknown variant `delete-all`, ", words}), "."},
      {R"("")", core::concat({"unknown variant ``, ", words}), "."},
      {R"({"delete_memos":true})", "invalid type: boolean `true`, expected unit", "delete_memos"},
      {"{}", "invalid value: map, expected map with a single key", "."},
      {R"({"delete_memos":null,"delete_all":null})", "invalid value: map, expected map with a single key", "."},
      {"1", "invalid type: integer `1`, expected string or map", "."},
      {"null", "invalid type: null, expected string or map", "."},
  });
  EXPECT_EQ(json::root_schema<FolderDeletePolicy>(),
            (json::Json{{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                        {"title", "FolderDeletePolicy"},
                        {"type", "string"},
                        {"enum", {"keep_contents", "delete_memos", "delete_subfolders", "delete_all"}},
                        {"description", "The four choices exposed by the native folder deletion dialog."}}));
}

TEST(OrganisationPostconditions, WrittenAndReadBack) {
  OrganizationPostconditions moved;
  moved.folders = {FolderSnapshot{}, FolderSnapshot{}};
  moved.folders[1].folder_id = "b";
  moved.memos = {MemoSnapshot{}};
  moved.preservations = {MemoPreservation{1, "m", "r1", "r2", 0, "e", 0, "p"}};
  const json::Json written = json::to_value(moved);
  EXPECT_EQ(written["preservations"][0]["version"], 1);
  EXPECT_EQ(json::decode_value<OrganizationPostconditions>(written).value(), moved);

  OrganizationPostconditions reordered = moved;
  reordered.preservations.clear();
  EXPECT_FALSE(json::to_value(reordered).contains("preservations"));
  EXPECT_EQ(decode_case<OrganizationPostconditions>(R"({"folders":[],"memos":[],"complete":false})").preservations,
            std::vector<MemoPreservation>{});
  expect_refusals<OrganizationPostconditions>({
      {R"({"folders":[],"memos":[]})", "missing field `complete`", "."},
      {R"({"folders":[],"memos":[],"complete":true,"extra":1})",
       "unknown field `extra`, expected one of `folders`, `memos`, `complete`, `preservations`", "extra"},
      {"[]", "invalid length 0, expected struct OrganizationPostconditions with 4 elements", "."},
      {R"({"folders":[],"memos":[],"complete":true,"preservations":[{"version":1}]})", "missing field `memo_id`",
       "preservations[0]"},
      {R"({"folders":[],"memos":[],"complete":true,"preservations":[5]})",
       "invalid type: integer `5`, expected struct MemoPreservation", "preservations[0]"},
  });
  const json::Json schema = json::root_schema<OrganizationPostconditions>();
  EXPECT_EQ(schema["required"], json::Json::array({"folders", "memos", "complete"}));
  EXPECT_EQ(schema["properties"]["complete"]["description"],
            "False when either collection exceeded its bounded receipt inventory.");
  EXPECT_EQ(schema["$defs"]["MemoPreservation"]["properties"]["version"]["format"], "uint32");
  EXPECT_EQ(schema["$defs"]["MemoPreservation"]["required"].size(), 8u);
}

TEST(OrganisationPostconditions, PreservedStateOfAMemo) {
  const MemoPreservedState empty = memo_preserved_state("", {});
  EXPECT_EQ(empty.source_byte_count.value, 0u);
  EXPECT_EQ(empty.source_content_digest, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(empty.plan_count.value, 0u);
  EXPECT_EQ(empty.plans_digest, "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
  // Plans are digested in plan id order, whatever order they were read in.
  const MemoPreservedState two = memo_preserved_state("héllo", {{"b", R"({"id":"b"})"}, {"a", R"({"id":"a"})"}});
  EXPECT_EQ(two.source_byte_count.value, 6u);
  EXPECT_EQ(two.plan_count.value, 2u);
  EXPECT_EQ(two, memo_preserved_state("héllo", {{"a", R"({"id":"a"})"}, {"b", R"({"id":"b"})"}}));
  EXPECT_NE(two.plans_digest, memo_preserved_state("héllo", {{"a", R"({"id":"a"})"}}).plans_digest);
}

}  // namespace
}  // namespace quillet::application_api_types

namespace quillet::application_api_types {
namespace {

// A small tree after a move: every folder and memo reads back with its id and a revision "after".
struct MovedTree {
  std::map<std::string, MemoPreservedState> states;
  PostconditionReads reads() const {
    return PostconditionReads{
        [](std::string_view id) {
          FolderSnapshot f;
          f.folder_id = std::string(id);
          return f;
        },
        [](std::string_view id) {
          MemoSnapshot m;
          m.memo_id = std::string(id);
          m.revision = "after";
          return m;
        },
        [this](std::string_view id) { return states.at(std::string(id)); }};
  }
};

TEST(OrganisationPostconditions, OneMemoMovedBetweenTwoFolders) {
  MovedTree tree;
  tree.states["m"] = memo_preserved_state("text", {{"p", R"({"id":"p"})"}});
  const std::vector<ResourceVersion> reported = {
      {"a", "1", "folder"}, {"m", "2", "memo"}, {"p", "3", "plan"}, {"b", "4", "folder"}};
  const auto result = organization_postconditions(reported, {{"m", "before", tree.states["m"]}}, tree.reads());
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->folders.size(), 2u);
  EXPECT_EQ(result->folders[1].folder_id, "b");
  ASSERT_EQ(result->memos.size(), 1u);
  EXPECT_TRUE(result->complete);
  ASSERT_EQ(result->preservations.size(), 1u);
  const MemoPreservation& kept = result->preservations[0];
  EXPECT_EQ(kept.version, 1u);
  EXPECT_EQ(kept.before_revision, "before");
  EXPECT_EQ(kept.revision, "after");
  EXPECT_EQ(kept.plan_count.value, 1u);
  EXPECT_EQ(kept.plans_digest, tree.states["m"].plans_digest);
}

TEST(OrganisationPostconditions, ListsStopAtTheirBoundAndEveryCapturedMemoIsChecked) {
  MovedTree tree;
  std::vector<ResourceVersion> reported;
  std::vector<CapturedMemoState> captured;
  for (int k = 0; k < 40; ++k) {
    const std::string id = core::concat({"m", std::to_string(k)});
    tree.states[id] = memo_preserved_state(id, {});
    reported.push_back({id, "r", "memo"});
    captured.push_back({id, "before", tree.states[id]});
  }
  const auto bounded = organization_postconditions(reported, captured, tree.reads());
  ASSERT_TRUE(bounded.has_value());
  EXPECT_EQ(bounded->memos.size(), kPostconditionEntries);
  EXPECT_FALSE(bounded->complete);
  EXPECT_EQ(bounded->preservations.size(), kPostconditionEntries);
  // A changed memo beyond the listed ones still refuses the change.
  tree.states["m39"] = memo_preserved_state("edited", {});
  const auto refused = organization_postconditions(reported, captured, tree.reads());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, core::ErrorCode::ValidationFailed);
  EXPECT_EQ(refused.error().message, "Structural changes must preserve memo text and schedules");
  EXPECT_FALSE(refused.error().retryable);
  EXPECT_TRUE(refused.error().details.is_null());
  // A reorder captures nothing and yields no preservations.
  const auto reordered = organization_postconditions({{"f", "1", "folder"}}, {}, tree.reads());
  ASSERT_TRUE(reordered.has_value());
  EXPECT_FALSE(json::to_value(*reordered).contains("preservations"));
}

}  // namespace
}  // namespace quillet::application_api_types
