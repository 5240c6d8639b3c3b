#include "application_api_types/core_types/memo_snapshot.h"

#include <gtest/gtest.h>

#include "application_api_types/catalogue.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

constexpr const char* kCapabilities = R"({"can_edit":true,"can_create_reminder":false,"can_create_agent_plan":false})";

// A snapshot in array form with the first `count` of its elements.
std::string snapshot_array(std::size_t count) {
  const std::vector<std::string> elements = {
      R"("m")", R"("r")", R"("t")", R"("manual")", R"("saved")", R"("2024")",   "null", "false",
      "[]",     "[]",     "null",   "null",        "null",       kCapabilities, "null", "null"};
  std::string out = "[";
  for (std::size_t k = 0; k < count; ++k) out += (k == 0 ? "" : ",") + elements[k];
  return out + "]";
}

TEST(MemoSnapshotTypes, AbsentOptionalsAndTheirWrittenForm) {
  const auto snapshot = decode_case<MemoSnapshot>(
      R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":{"saved":null},"created_at":"c",)"
      R"("pinned":false,"tag_ids":[],"category_ids":[],"shared_folder_placement":null,)"
      R"("capabilities":{"can_edit":true,"can_create_reminder":false,"can_create_agent_plan":false}})");
  EXPECT_EQ(snapshot.lifecycle, Lifecycle::Saved);
  EXPECT_FALSE(snapshot.capabilities.can_select_text_layer);
  EXPECT_EQ(json::to_text(snapshot),
            R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","created_at":"c",)"
            R"("expires_at":null,"pinned":false,"tag_ids":[],"category_ids":[],"parent_folder_id":null,)"
            R"("draft_destination_folder_id":null,"capabilities":{"can_edit":true,"can_create_reminder":false,)"
            R"("can_create_agent_plan":false,"can_select_text_layer":false}})");

  // Fourteen elements: the document link defaults.
  EXPECT_EQ(decode_case<MemoSnapshot>(snapshot_array(14)).read_document, std::nullopt);

  const auto placement = decode_case<SharedMemoPlacement>(R"(["m",[],["f"]])");
  EXPECT_EQ(json::to_text(placement),
            R"({"memo_id":"m","explicit_folder_ids":[],"effective_folder_ids":["f"],"origin_id":null})");
  EXPECT_EQ(json::to_text(decode_case<MemoPage>(R"({"items":[]})")), R"({"items":[],"next_cursor":null})");
  EXPECT_EQ(decode_case<DocumentRequest>(R"(["m"])"), (DocumentRequest{"m", TextLayer::Source}));
}

TEST(MemoSnapshotTypes, Refusals) {
  const std::string names =
      "one of `memo_id`, `revision`, `title`, `source`, `lifecycle`, `created_at`, `expires_at`, `pinned`, "
      "`tag_ids`, `category_ids`, `parent_folder_id`, `draft_destination_folder_id`, `shared_folder_placement`, "
      "`capabilities`, `read_document`";
  test_support::expect_refusals<MemoSnapshot>({
      {R"({"Memo_id":"m"})", "unknown field `Memo_id`, expected " + names, "Memo_id"},
      {R"({"memo_id":"m","revision":"r","source":"s","lifecycle":"saved","created_at":"c"})", "missing field `title`",
       "."},
      // The unknown key sorts before `title`, so it is met first.
      {R"({"memo_id":"m","tilde":1,"title":5})", "unknown field `tilde`, expected " + names, "tilde"},
      {snapshot_array(13), "invalid length 13, expected struct MemoSnapshot with 15 elements", "."},
      {snapshot_array(12), "invalid length 13, expected struct MemoSnapshot with 15 elements", "."},
      {snapshot_array(16), "invalid length 16, expected fewer elements in array", "."},
      {R"(null)", "invalid type: null, expected struct MemoSnapshot", "."},
  });
  test_support::expect_refusals<Lifecycle>({
      {R"({"saved":true})", "invalid type: boolean `true`, expected unit", "saved"},
      {R"({"draft":null,"saved":null})", "invalid value: map, expected map with a single key", "."},
      {R"("Saved")", "unknown variant `Saved`, expected `draft` or `saved`", "."},
      {R"(1)", "invalid type: integer `1`, expected string or map", "."},
  });
  test_support::expect_refusals<MemoPage>({
      {R"([[]])", "invalid length 1, expected struct MemoPage with 2 elements", "."},
      {R"({"items":[null]})", "invalid type: null, expected struct MemoSnapshot", "items[0]"},
  });
  test_support::expect_refusals<ObjectCapabilities>({
      {R"([true,true])", "invalid length 2, expected struct ObjectCapabilities with 4 elements", "."},
      {R"({"can_edit":1})", "invalid type: integer `1`, expected a boolean", "can_edit"},
  });
  test_support::expect_refusals<MemoDocumentRead>({
      {R"(["documents.read","documents_read"])", "invalid length 2, expected struct MemoDocumentRead with 3 elements",
       "."},
      {R"({"operation":"o","tool_name":"t","arguments":{"memo_id":"m","text_layer":null}})",
       "invalid type: null, expected string or map", "arguments.text_layer"},
  });
}

TEST(MemoSnapshotTypes, SavedDocumentReadIsTheCataloguedCall) {
  const MemoDocumentRead call = saved_document_read("m");
  const OperationDescriptor* read = search_operation_table(call.operation);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(call.tool_name, read->tool_name);
  // The arguments go to the read unchanged: they are already its canonical request.
  const json::Json arguments = json::to_value(call.arguments);
  EXPECT_EQ(read->normalise(arguments).value(), arguments);
  EXPECT_EQ(arguments, (json::Json{{"memo_id", "m"}, {"text_layer", "source"}}));
}

TEST(MemoSnapshotTypes, Schemas) {
  const json::Json page = json::root_schema<MemoPage>();
  EXPECT_EQ(page["title"], "MemoPage");
  std::vector<std::string> defs;
  for (const auto& [name, value] : page["$defs"].items()) defs.push_back(name);
  EXPECT_EQ(defs, (std::vector<std::string>{"DocumentRequest", "Lifecycle", "MemoDocumentRead", "MemoSnapshot",
                                            "ObjectCapabilities", "SharedMemoPlacement", "TextLayer"}));
  const json::Json& snapshot = page["$defs"]["MemoSnapshot"];
  EXPECT_EQ(snapshot["required"],
            json::Json::array({"memo_id", "revision", "title", "source", "lifecycle", "created_at", "pinned", "tag_ids",
                               "category_ids", "capabilities"}));
  EXPECT_EQ(
      snapshot["properties"]["shared_folder_placement"],
      (json::Json{{"anyOf", json::Json::array({{{"$ref", "#/$defs/SharedMemoPlacement"}}, {{"type", "null"}}})},
                  {"description", "Older retained receipts omit routing metadata; absence does not mean Local."}}));
  EXPECT_EQ(snapshot["properties"]["expires_at"], (json::Json{{"type", json::Json::array({"string", "null"})}}));
  EXPECT_EQ(page["$defs"]["Lifecycle"],
            (json::Json{{"type", "string"}, {"enum", json::Json::array({"draft", "saved"})}}));

  const json::Json& capabilities = page["$defs"]["ObjectCapabilities"];
  EXPECT_EQ(capabilities["properties"]["can_select_text_layer"]["default"], false);
  EXPECT_EQ(capabilities["required"], json::Json::array({"can_edit", "can_create_reminder", "can_create_agent_plan"}));
  const json::Json& placement = page["$defs"]["SharedMemoPlacement"];
  EXPECT_EQ(placement["properties"]["origin_id"]["default"], nullptr);
  EXPECT_EQ(placement["properties"]["origin_id"]["description"],
            "First source on this device: \"local\", a Shared folder ID, or null for older unknown origins.");
  const json::Json& request = page["$defs"]["DocumentRequest"];
  EXPECT_EQ(request["required"], json::Json::array({"memo_id"}));
  EXPECT_EQ(request["properties"]["text_layer"]["default"], "source");

  const json::Json single = json::root_schema<MemoSnapshot>();
  EXPECT_EQ(single["title"], "MemoSnapshot");
  EXPECT_FALSE(single["$defs"].contains("MemoSnapshot"));
}

}  // namespace
}  // namespace quillet::application_api_types
