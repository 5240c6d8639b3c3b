#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/shared_folders/shared_folder_operations.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "application_api_types/shared_folders/shared_folders_request.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(SharedFolderRecords, ListingRequestAndSnapshots) {
  test_support::expect_normaliser_cases(&normalise_request<SharedFoldersRequest>,
                                        {
                                            {"{}", R"({"memo_ids":[]})"},
                                            {R"({"memo_ids":["m","m"]})", R"({"memo_ids":["m","m"]})"},
                                            {R"({"memo_ids":["m"],"folder_ids":[]})", nullptr,
                                             "unknown field `folder_ids`, expected `memo_ids`", "folder_ids"},
                                            {R"({"memo_ids":null})", nullptr,
                                             "invalid type: null, expected a sequence", "memo_ids"},
                                        });
  EXPECT_EQ(test_support::decode_case<SharedFolderSnapshot>(
                R"({"id":"s","name":"n","connected":true,"paused":false,"linked_folder_ids":[]})"),
            (SharedFolderSnapshot{"s", "n", true, false, {}, false}));
  const SharedFolderMoveStatus quiet{"mv", "g", "running", {"a"}, {"b"}, {}};
  EXPECT_FALSE(json::to_value(quiet).contains("errors"));
  EXPECT_EQ(json::to_text(quiet),
            R"({"move_id":"mv","generation":"g","state":"running","completed_folder_ids":["a"],)"
            R"("pending_folder_ids":["b"]})");
  EXPECT_EQ(test_support::decode_case<SharedFolderMoveStatus>(json::to_text(quiet)), quiet);
  const SharedFolderMoveStatus stuck{"mv", "g", "blocked", {}, {"b"}, {"offline"}};
  EXPECT_EQ(json::to_value(stuck)["errors"], json::Json::array({"offline"}));
  test_support::expect_round_trip(stuck);
  test_support::expect_refusals<SharedFolderSnapshot>({
      {R"({"id":"s","name":"n","connected":true,"paused":false,"linked_folder_ids":[],"path":"/x"})",
       "unknown field `path`, expected one of `id`, `name`, `connected`, `paused`, `linked_folder_ids`, "
       "`sync_local`",
       "path"},
      {R"({"id":"s","name":"n","connected":true,"linked_folder_ids":[]})", "missing field `paused`", "."},
  });
}

TEST(SharedFolderRecords, Schemas) {
  const json::Json request = root_contract<SharedFoldersRequest>();
  EXPECT_FALSE(request.contains("$defs"));
  EXPECT_FALSE(request.contains("required"));
  EXPECT_EQ(request["properties"]["memo_ids"],
            (json::Json{{"type", "array"},
                        {"items", {{"type", "string"}}},
                        {"default", json::Json::array()},
                        {"description",
                         "Optional exact saved-memo set whose placement revision will guard Copy/Move."}}));

  const json::Json snapshot = root_contract<SharedFoldersSnapshot>();
  EXPECT_EQ(snapshot["additionalProperties"], false);
  EXPECT_EQ(snapshot["required"],
            json::Json::array({"routing_revision", "placement_revision", "folders", "memos", "active_moves"}));
  EXPECT_EQ(snapshot["properties"]["routing_revision"],
            (json::Json{{"type", "integer"}, {"format", "uint64"}, {"minimum", 0}}));
  EXPECT_EQ(snapshot["properties"]["memos"]["items"], (json::Json{{"$ref", "#/$defs/SharedMemoPlacement"}}));
  const json::Json& defs = snapshot["$defs"];
  EXPECT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs["SharedFolderSnapshot"]["properties"]["sync_local"]["default"], false);
  EXPECT_EQ(defs["SharedFolderSnapshot"]["required"],
            json::Json::array({"id", "name", "connected", "paused", "linked_folder_ids"}));
  const json::Json& status = defs["SharedFolderMoveStatus"];
  EXPECT_EQ(status["required"],
            json::Json::array({"move_id", "generation", "state", "completed_folder_ids", "pending_folder_ids"}));
  EXPECT_FALSE(status["properties"]["errors"].contains("default"));
  EXPECT_EQ(status["properties"]["errors"]["description"],
            "Current reasons why active Move work cannot advance. Older snapshots omit this field.");

  const json::Json cancel = root_contract<SharedFolderMoveCancelRequest>();
  EXPECT_EQ(cancel["title"], "SharedFolderMoveCancelRequest");
  EXPECT_EQ(cancel["required"], json::Json::array({"move_id", "expected_generation", "idempotency_key"}));
  const json::Json move = root_contract<SharedFolderMoveRequest>();
  EXPECT_EQ(move["required"].size(), 7u);
  EXPECT_EQ(move["properties"]["reviewed_source_folder_ids"]["description"],
            "Exact connected source component acknowledged by the caller.");

  const json::Json result = root_contract<SharedFolderPlacementResult>();
  EXPECT_EQ(result["title"], "SharedFolderPlacementResult");
  EXPECT_EQ(result["additionalProperties"], false);
  EXPECT_EQ(result["required"],
            json::Json::array({"operation_id", "memo_ids", "state", "routing_revision", "placement_revision", "memos",
                               "completed_folder_ids", "pending_folder_ids"}));
  EXPECT_EQ(result["properties"]["move_id"], (json::Json{{"type", json::Json::array({"string", "null"})}}));
  EXPECT_EQ(result["$defs"].size(), 1u);
  EXPECT_TRUE(result["$defs"].contains("SharedMemoPlacement"));
}

TEST(SharedFolderRecords, PlacementResultWritesEveryMember) {
  const SharedFolderPlacementResult copied{"op", {"m"}, std::nullopt, std::nullopt, "pending_sync", 7, "p", {},
                                           {"d"}, {}};
  EXPECT_EQ(json::to_text(copied),
            R"({"operation_id":"op","memo_ids":["m"],"move_id":null,"generation":null,"state":"pending_sync",)"
            R"("routing_revision":7,"placement_revision":"p","memos":[],"completed_folder_ids":["d"],)"
            R"("pending_folder_ids":[]})");
  test_support::expect_round_trip(copied);
}

TEST(SharedFolderRequests, CopyMoveAndCancel) {
  constexpr const char* kCopy =
      R"({"memo_ids":["m1"],"destination_folder_id":"d","expected_routing_revision":3,)"
      R"("expected_placement_revision":"p","idempotency_key":"k"})";
  const auto copy_with = [](const std::string& revision) {
    return R"({"memo_ids":[],"destination_folder_id":"d","expected_routing_revision":)" + revision +
           R"(,"expected_placement_revision":"p","idempotency_key":"k"})";
  };
  const std::string largest = copy_with("18446744073709551615");
  test_support::expect_normaliser_cases(
      &normalise_request<SharedFolderCopyRequest>,
      {
          {kCopy, R"({"destination_folder_id":"d","expected_placement_revision":"p","expected_routing_revision":3,)"
                  R"("idempotency_key":"k","memo_ids":["m1"]})"},
          {copy_with("0").c_str(),
           R"({"destination_folder_id":"d","expected_placement_revision":"p","expected_routing_revision":0,)"
           R"("idempotency_key":"k","memo_ids":[]})"},
          {largest.c_str(),
           R"({"destination_folder_id":"d","expected_placement_revision":"p",)"
           R"("expected_routing_revision":18446744073709551615,"idempotency_key":"k","memo_ids":[]})"},
          {copy_with("\"3\"").c_str(), nullptr, "invalid type: string \"3\", expected u64",
           "expected_routing_revision"},
          {copy_with("-1").c_str(), nullptr, "invalid value: integer `-1`, expected u64", "expected_routing_revision"},
          {copy_with("3.0").c_str(), nullptr, "invalid type: floating point `3.0`, expected u64",
           "expected_routing_revision"},
          {copy_with("18446744073709551616").c_str(), nullptr,
           "invalid type: floating point `1.8446744073709552e19`, expected u64", "expected_routing_revision"},
          {R"({"memo_ids":[],"expected_placement_revision":7})", nullptr,
           "invalid type: integer `7`, expected a string",
           "expected_placement_revision"},
          {R"({"memo_ids":[],"expected_placement_revision":null})", nullptr, "invalid type: null, expected a string",
           "expected_placement_revision"},
          {R"({"memo_ids":"m1"})", nullptr, "invalid type: string \"m1\", expected a sequence", "memo_ids"},
          {R"({"memo_ids":["m1",2]})", nullptr, "invalid type: integer `2`, expected a string", "memo_ids[1]"},
          {R"({"destination_folder_id":"d","expected_routing_revision":1,"expected_placement_revision":"p"})",
           nullptr, "missing field `memo_ids`"},
          {R"({"memo_ids":[],"destination_folder_id":"d","expected_routing_revision":1,)"
           R"("expected_placement_revision":"p"})",
           nullptr, "missing field `idempotency_key`"},
          {R"({"memo_ids":[],"source_folder_id":"s"})", nullptr,
           "unknown field `source_folder_id`, expected one of `memo_ids`, `destination_folder_id`, "
           "`expected_routing_revision`, `expected_placement_revision`, `idempotency_key`",
           "source_folder_id"},
          {R"({"comment":"x","memo_ids":7})", nullptr,
           "unknown field `comment`, expected one of `memo_ids`, `destination_folder_id`, "
           "`expected_routing_revision`, `expected_placement_revision`, `idempotency_key`",
           "comment"},
          {R"([[],"d",1,"p"])", nullptr, "invalid length 4, expected struct SharedFolderCopyRequest with 5 elements"},
      });
  test_support::expect_normaliser_cases(
      &normalise_request<SharedFolderMoveRequest>,
      {
          {R"([["m"],"d","s",["s","t"],1,"p","k"])",
           R"({"destination_folder_id":"d","expected_placement_revision":"p","expected_routing_revision":1,)"
           R"("idempotency_key":"k","memo_ids":["m"],"reviewed_source_folder_ids":["s","t"],"source_folder_id":"s"})"},
          {"null", nullptr, "invalid type: null, expected struct SharedFolderMoveRequest"},
          {R"({"x":1})", nullptr,
           "unknown field `x`, expected one of `memo_ids`, `destination_folder_id`, `source_folder_id`, "
           "`reviewed_source_folder_ids`, `expected_routing_revision`, `expected_placement_revision`, "
           "`idempotency_key`",
           "x"},
          {R"([["m"],"d","s"])", nullptr, "invalid length 3, expected struct SharedFolderMoveRequest with 7 elements"},
      });
  test_support::expect_normaliser_cases(
      &normalise_request<SharedFolderMoveCancelRequest>,
      {
          {R"(["mv","g","k"])", R"({"expected_generation":"g","idempotency_key":"k","move_id":"mv"})"},
          {R"(["mv"])", nullptr, "invalid length 1, expected struct SharedFolderMoveCancelRequest with 3 elements"},
          {R"(["mv","g","k","x"])", nullptr, "invalid length 4, expected fewer elements in array"},
          {R"({"move_id":"mv","expected_generation":"g","idempotency_key":"k","zone":1})", nullptr,
           "unknown field `zone`, expected one of `move_id`, `expected_generation`, `idempotency_key`", "zone"},
      });
}

// The scope as a member of a request: tag errors carry a step of their own, every other error the scope's path.
struct ScopedRequest {
  SharedFolderScope shared_folder_scope;
  bool operator==(const ScopedRequest&) const = default;
};
const json::RecordSpec& describe(const ScopedRequest*) {
  static const auto spec = json::record<ScopedRequest>("ScopedRequest", json::closed)
                               .field<&ScopedRequest::shared_folder_scope>("shared_folder_scope")
                               .build();
  return spec;
}

TEST(SharedFolderScopes, DecodingAndSchema) {
  const auto scope_of = [](const std::string& scope) {
    return test_support::decode_case<ScopedRequest>(R"({"shared_folder_scope":)" + scope + "}").shared_folder_scope;
  };
  EXPECT_EQ(scope_of(R"({"kind":"folders","folder_ids":[]})"), SharedFolderScope(FoldersScope{}));
  EXPECT_EQ(scope_of(R"({"kind":"all","folder_ids":["f"]})"), SharedFolderScope(AllScope{}));
  EXPECT_EQ(scope_of(R"({"kind":"local","note":1})"), SharedFolderScope(LocalScope{}));
  EXPECT_EQ(scope_of(R"(["local"])"), SharedFolderScope(LocalScope{}));
  EXPECT_EQ(scope_of(R"(["folders",["a","a"]])"), SharedFolderScope(FoldersScope{{"a", "a"}}));
  const auto scoped = [](const std::string& scope) { return R"({"shared_folder_scope":)" + scope + "}"; };
  test_support::expect_refusals<ScopedRequest>({
      {scoped(R"({"kind":"folders"})"), "missing field `folder_ids`", "shared_folder_scope"},
      {scoped(R"({"kind":"folders","folder_ids":["f"],"extra":true})"),
       "unknown field `extra`, expected `folder_ids`", "shared_folder_scope"},
      {scoped(R"({"kind":"Folders"})"), "unknown variant `Folders`, expected one of `all`, `local`, `folders`",
       "shared_folder_scope.kind"},
      {scoped(R"({"kind":1})"), "invalid type: integer `1`, expected variant identifier", "shared_folder_scope.kind"},
      {scoped(R"({"folder_ids":["f"]})"), "missing field `kind`", "shared_folder_scope"},
      {scoped(R"({"kind":"folders","folder_ids":"f"})"), "invalid type: string \"f\", expected a sequence",
       "shared_folder_scope"},
      {scoped(R"({"kind":"folders","folder_ids":["f",2]})"), "invalid type: integer `2`, expected a string",
       "shared_folder_scope"},
      {scoped(R"(["all",1])"), "invalid length 1, expected 0 elements in sequence", "shared_folder_scope"},
      {scoped(R"(["folders"])"), "invalid length 0, expected struct variant SharedFolderScope::Folders with 1 element",
       "shared_folder_scope"},
      {scoped("[]"), "missing field `kind`", "shared_folder_scope"},
      {scoped(R"("all")"), "invalid type: string \"all\", expected internally tagged enum SharedFolderScope",
       "shared_folder_scope"},
      {scoped("null"), "invalid type: null, expected internally tagged enum SharedFolderScope",
       "shared_folder_scope"},
  });
  EXPECT_EQ(json::to_value(SharedFolderScope(FoldersScope{{"b", "a"}})),
            (json::Json{{"kind", "folders"}, {"folder_ids", {"b", "a"}}}));
  const json::Json schema = json::root_schema<ScopedRequest>()["$defs"]["SharedFolderScope"];
  EXPECT_EQ(schema["description"],
            "Local routing scope. Folder names and IDs are device settings, not document metadata.");
  ASSERT_EQ(schema["oneOf"].size(), 3u);
  EXPECT_EQ(schema["oneOf"][2]["properties"]["folder_ids"],
            (json::Json{{"type", "array"}, {"items", {{"type", "string"}}}}));
  EXPECT_EQ(schema["oneOf"][2]["required"], json::Json::array({"kind", "folder_ids"}));
  EXPECT_EQ(schema["oneOf"][0]["additionalProperties"], false);
}

TEST(SharedFolderOperations, FourDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_shared_folder_operations();
  constexpr auto kNone = MemoCitationEffect::None;
  test_support::expect_descriptor_cases(
      ops, {
               {"shared_folders.list", "shared_folders", Effect::Read, ResultKind::SharedFolders, std::nullopt, kNone,
                false, false, 0, "SharedFoldersRequest", "SharedFoldersSnapshot"},
               {"memos.copy_to_shared_folder", "shared_placements", Effect::Write, ResultKind::SharedFolderPlacement,
                std::nullopt, kNone, true, true, 4, "SharedFolderCopyRequest", "SharedFolderPlacementResult"},
               {"memos.move_to_shared_folder", "shared_placements", Effect::Write, ResultKind::SharedFolderPlacement,
                std::nullopt, kNone, true, true, 4, "SharedFolderMoveRequest", "SharedFolderPlacementResult"},
               {"memos.cancel_shared_folder_move", "shared_placements", Effect::Write,
                ResultKind::SharedFolderPlacement, std::nullopt, kNone, true, true, 1,
                "SharedFolderMoveCancelRequest", "SharedFolderPlacementResult"},
           });
  const std::size_t lengths[] = {258, 657, 460, 251};
  const std::size_t term_counts[] = {29, 30, 28, 34};
  const char* commands[] = {"qlt shared-folders list", "qlt memos copy-to-shared-folder",
                            "qlt memos move-to-shared-folder", "qlt memos cancel-shared-folder-move"};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].id);
    EXPECT_EQ(ops[i].description.size(), lengths[i]);
    EXPECT_EQ(ops[i].guidance.search_terms.size(), term_counts[i]);
    EXPECT_EQ(ops[i].cli_command, commands[i]);
    EXPECT_EQ(ops[i].guidance.domain, i == 0 ? "organization" : "memos");
    EXPECT_EQ(ops[i].guidance.use_when, ops[i].description);
    ASSERT_EQ(ops[i].guidance.related_operations.size(), 6u);
    EXPECT_NE(std::find(ops[i].guidance.related_operations.begin(), ops[i].guidance.related_operations.end(),
                        ops[i].id),
              ops[i].guidance.related_operations.end());
    ASSERT_EQ(ops[i].guidance.examples.size(), 1u);
    EXPECT_TRUE(ops[i].normalise(ops[i].guidance.examples[0]).has_value());
  }
  EXPECT_EQ(ops[1].guidance.examples[0]["expected_routing_revision"], 1);
  EXPECT_EQ(ops[3].guidance.examples[0]["expected_generation"], "observed-generation");
  // Copy lists the move's source preconditions too; they bind nothing in a copy request.
  EXPECT_EQ(ops[1].preconditions, ops[2].preconditions);
  EXPECT_EQ(ops[1].preconditions[2].id_path, "/source_folder_id");
  EXPECT_EQ(ops[3].preconditions[0].kind, ResourceKind::SharedFolderMove);
  EXPECT_EQ(ops[3].preconditions[0].revision_path, "/expected_generation");
  EXPECT_EQ(ops[0].output_schema["$defs"].size(), 3u);
}

}  // namespace
}  // namespace quillet::application_api_types
