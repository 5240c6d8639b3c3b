#include "application_api_types/core_types/memo_writes.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::normalized_text;

TEST(MemoWriteRequests, CreateNormalisesToItsCanonicalForm) {
  const std::string bare =
      R"({"category_ids":[],"idempotency_key":"k","markdown":"# A","parent_folder_id":null,"tag_ids":[],"title":null})";
  EXPECT_EQ(normalized_text<CreateRequest>(R"({"markdown":"# A","idempotency_key":"k"})"), bare);
  EXPECT_EQ(normalized_text<CreateRequest>(
                R"({"markdown":"# A","idempotency_key":"k","shared_folder_ids":null,"plan":null})"),
            bare);
  EXPECT_EQ(normalized_text<CreateRequest>(R"(["# A",null,null,null,[],[],null,"k"])"), bare);
  EXPECT_EQ(normalized_text<CreateRequest>(R"({"markdown":"","idempotency_key":"k","shared_folder_ids":[],)"
                                           R"("plan":{"kind":"reminder"}})"),
            R"({"category_ids":[],"idempotency_key":"k","markdown":"","parent_folder_id":null,)"
            R"("plan":{"alert_minutes":[],"due_time":null,"kind":"reminder","recurrence":null},)"
            R"("shared_folder_ids":[],"tag_ids":[],"title":null})");
}

TEST(MemoWriteRequests, UpdateNormalisesToItsCanonicalForm) {
  EXPECT_EQ(normalized_text<UpdateRequest>(R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"),
            R"({"category_ids":null,"custom_action_text":null,"document":null,"expected_revision":"r",)"
            R"("idempotency_key":"k","memo_id":"m","parent_folder_id":{"action":"keep"},"plan_change":null,)"
            R"("tag_ids":null,"title":null})");
  const auto update = test_support::decode_case<UpdateRequest>(
      R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","tag_ids":[],"custom_action_text":"",)"
      R"("plan_change":{"action":"delete","plan_id":"p","expected_revision":"pr"},)"
      R"("parent_folder_id":{"action":"set","value":"f"}})");
  EXPECT_EQ(update.tag_ids, std::optional<std::vector<std::string>>(std::vector<std::string>{}));
  EXPECT_EQ(update.custom_action_text, std::optional<std::string>(""));
  EXPECT_EQ(update.plan_change, std::optional<MemoPlanChange>(DeletePlanChange{"p", "pr"}));
  EXPECT_EQ(update.parent_folder_id, FieldUpdate(SetFieldUpdate{"f"}));
  quillet::test_support::expect_round_trip(update);
}

TEST(MemoWriteRequests, Refusals) {
  test_support::expect_refusals<CreateRequest>({
      {R"({"markdown":"x","idempotency_key":"k","tag_ids":null})", "invalid type: null, expected a sequence",
       "tag_ids"},
      {R"({"markdown":"x","idempotency_key":"k","memo_id":"m"})",
       "unknown field `memo_id`, expected one of `markdown`, `title`, `parent_folder_id`, `shared_folder_ids`, "
       "`tag_ids`, `category_ids`, `plan`, `idempotency_key`",
       "memo_id"},
      {R"({})", "missing field `markdown`", "."},
      {R"({"markdown":"x","idempotency_key":"k","plan":{"kind":"reminder","alert_minutes":[1.5]}})",
       "invalid type: floating point `1.5`, expected i32", "plan.alert_minutes[0]"},
      {R"(["x",null,null,null,[],[],null])", "invalid length 7, expected struct CreateRequest with 8 elements", "."},
      {R"(["x"])", "invalid length 1, expected struct CreateRequest with 8 elements", "."},
      {R"(["x",null,null,null,[],[],null,"k",1])", "invalid length 9, expected fewer elements in array", "."},
      {R"("x")", "invalid type: string \"x\", expected struct CreateRequest", "."},
  });
  test_support::expect_refusals<UpdateRequest>({
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","plan_change":{"action":"create"}})",
       "missing field `target`", "plan_change"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","plan_change":{"action":"move"}})",
       "unknown variant `move`, expected one of `create`, `update`, `delete`", "plan_change.action"},
      {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","parent_folder_id":null})",
       "invalid type: null, expected internally tagged enum FieldUpdate", "parent_folder_id"},
      {R"({"memo_id":"m","expected_revision":5,"idempotency_key":"k"})", "invalid type: integer `5`, expected a string",
       "expected_revision"},
      {R"({"memo_id":"m","expected_revision":"r"})", "missing field `idempotency_key`", "."},
  });
}

TEST(MemoWriteRequests, Schemas) {
  const json::Json create = json::root_schema<CreateRequest>();
  EXPECT_EQ(create["required"], json::Json::array({"markdown", "idempotency_key"}));
  EXPECT_EQ(create["properties"]["shared_folder_ids"],
            (json::Json{{"type", {"array", "null"}},
                        {"items", {{"type", "string"}}},
                        {"description",
                         "Omit for the configured default, [] for this device only. Drafts retain\nthis intention "
                         "until Save without publishing provisional content."}}));
  EXPECT_EQ(
      create["properties"]["plan"],
      (json::Json{{"anyOf", {{{"$ref", "#/$defs/PlanCreateFields"}}, {{"type", "null"}}}},
                  {"description", "Optional whole-memo plan, committed with the saved memo. Drafts reject plans."}}));
  EXPECT_EQ(create["properties"]["tag_ids"]["default"], json::Json::array());

  const json::Json update = json::root_schema<UpdateRequest>();
  EXPECT_EQ(update["required"], json::Json::array({"memo_id", "expected_revision", "idempotency_key"}));
  EXPECT_EQ(update["properties"]["plan_change"],
            (json::Json{{"anyOf", {{{"$ref", "#/$defs/MemoPlanChange"}}, {{"type", "null"}}}},
                        {"description", "One explicit schedule change in the same transaction as the memo save."}}));
  EXPECT_EQ(update["properties"]["custom_action_text"],
            (json::Json{{"type", {"string", "null"}},
                        {"description", "Missing/null keeps the instruction; an empty string clears it."}}));
  // The plan change is generated first: its due time and recurrence instances take the first two names, and the
  // text instance is shared with its custom instruction.
  EXPECT_EQ(update["properties"]["parent_folder_id"],
            (json::Json{{"$ref", "#/$defs/FieldUpdate3"}, {"default", {{"action", "keep"}}}}));
  EXPECT_EQ(update["$defs"]["MemoPlanChange"]["oneOf"][1]["properties"]["custom_action_text"]["$ref"],
            "#/$defs/FieldUpdate3");
  EXPECT_EQ(update["properties"]["tag_ids"],
            (json::Json{{"type", {"array", "null"}}, {"items", {{"type", "string"}}}}));
}

}  // namespace
}  // namespace quillet::application_api_types
