#include "application_api_types/core_types/write_results.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/attachment_list_request.h"
#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/preconditions/preconditions.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

constexpr const char* kProofText =
    R"({"version":1,"text_layer":"source","before_revision":"r1","after_revision":"r2",)"
    R"("before_content_digest":"d1","after_content_digest":"d2","before_byte_count":0,"after_byte_count":4})";

TEST(WriteResultTypes, ReadingRules) {
  const auto proof = decode_case<ExactEditCommitProof>(kProofText);
  EXPECT_EQ(proof.before_byte_count.value, 0u);
  EXPECT_EQ(json::to_text(proof), kProofText);

  // The code may follow the warning's own member.
  EXPECT_EQ(decode_case<MutationWarning>(R"({"folder_id":"f","code":"DESTINATION_MISSING"})"),
            MutationWarning(DestinationMissingWarning{"f"}));

  // Open: other members of a full snapshot are dropped; a missing or null expiry is none.
  const auto memo = decode_case<MutationMemo>(
      R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","pinned":true,)"
      R"("capabilities":{"can_edit":true,"can_create_reminder":true,"can_create_agent_plan":false}})");
  EXPECT_EQ(memo.expires_at, std::nullopt);
  EXPECT_TRUE(memo.capabilities.can_edit);
  EXPECT_EQ(json::to_text(memo),
            R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"saved","expires_at":null,)"
            R"("capabilities":{"can_edit":true,"can_create_reminder":true,"can_create_agent_plan":false,)"
            R"("can_select_text_layer":false}})");
}

TEST(WriteResultTypes, Refusals) {
  test_support::expect_refusals<ExactEditCommitProof>({
      {R"({"version":1,"text_layer":"source","before_revision":"r1","after_revision":"r2",)"
       R"("before_content_digest":"d1","after_content_digest":"d2","before_byte_count":0})",
       "missing field `after_byte_count`", "."},
      {R"({"before_byte_count":-1})", "invalid value: integer `-1`, expected usize", "before_byte_count"},
      {R"({"before_byte_count":1.5})", "invalid type: floating point `1.5`, expected usize", "before_byte_count"},
      {R"({"before_byte_count":null})", "invalid type: null, expected usize", "before_byte_count"},
      {R"([1,"source"])", "invalid length 2, expected struct ExactEditCommitProof with 8 elements", "."},
      {R"({"x":1})",
       "unknown field `x`, expected one of `version`, `text_layer`, `before_revision`, `after_revision`, "
       "`before_content_digest`, `after_content_digest`, `before_byte_count`, `after_byte_count`",
       "x"},
  });
  test_support::expect_refusals<MutationWarning>({
      {R"({"code":"MISSING","folder_id":"f"})", "unknown variant `MISSING`, expected `DESTINATION_MISSING`", "code"},
      {R"({"code":"DESTINATION_MISSING"})", "missing field `folder_id`", "."},
      {R"(1)", "invalid type: integer `1`, expected internally tagged enum MutationWarning", "."},
  });
  test_support::expect_refusals<ResourceVersion>({
      {R"({"resource_id":"a","revision":"r","kind":"memo","extra":1})",
       "unknown field `extra`, expected one of `resource_id`, `revision`, `kind`", "extra"},
      {R"(["a","r"])", "invalid length 2, expected struct ResourceVersion with 3 elements", "."},
  });
  test_support::expect_refusals<MutationMemo>({
      {R"(["m","r","t","s","saved",{"can_edit":true,"can_create_reminder":true,"can_create_agent_plan":true}])",
       "invalid type: map, expected a string", "[5]"},  // the expiry is needed even when null
      {R"(["m","r","t","s","saved",null])", "invalid length 6, expected struct MutationMemo with 7 elements", "."},
      {R"([])", "invalid length 0, expected struct MutationMemo with 7 elements", "."},
  });
}

TEST(WriteResultTypes, MutationResultSchema) {
  const json::Json schema = json::root_schema<MutationResult>();
  EXPECT_EQ(schema["title"], "MutationResult");
  EXPECT_EQ(schema["required"], json::Json::array({"operation_id", "affected_ids", "status"}));
  EXPECT_EQ(schema["properties"]["warnings"]["default"], json::Json::array());
  std::vector<std::string> defs;
  for (const auto& [name, value] : schema["$defs"].items()) defs.push_back(name);
  EXPECT_EQ(defs, (std::vector<std::string>{"Lifecycle", "MutationMemo", "MutationWarning", "ObjectCapabilities",
                                            "ResourceVersion"}));
  EXPECT_FALSE(schema["$defs"]["MutationMemo"].contains("additionalProperties"));
  EXPECT_EQ(schema["$defs"]["MutationMemo"]["required"],
            json::Json::array({"memo_id", "revision", "title", "source", "lifecycle", "capabilities"}));
  const json::Json& warning = schema["$defs"]["MutationWarning"]["oneOf"];
  ASSERT_EQ(warning.size(), 1u);
  EXPECT_EQ(warning[0]["required"], json::Json::array({"code", "folder_id"}));

  const json::Json proof = json::root_schema<ExactEditCommitProof>();
  EXPECT_EQ(proof["description"],
            "Compact original-transaction evidence. Contains no document text and does\n"
            "not make a replayed receipt evidence of a later live revision.");
  EXPECT_EQ(proof["properties"]["version"], (json::Json{{"type", "integer"}, {"format", "uint32"}, {"minimum", 0}}));
  EXPECT_EQ(proof["properties"]["after_byte_count"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}}));
  EXPECT_EQ(proof["required"].size(), 8u);
}

TEST(ContractRefTypes, EnumerationsInTheirPublishedOrder) {
  const auto& kinds = json::spec_of<ResourceKind>().names;
  ASSERT_EQ(kinds.size(), 29u);
  EXPECT_EQ(kinds.front(), "assistant_chat");
  EXPECT_EQ(kinds[13], "editor_session");
  EXPECT_EQ(kinds.back(), "conflict");
  EXPECT_EQ(json::spec_of<ResourceKind>().identity, "application_api_types::preconditions::ResourceKind");
  EXPECT_EQ(json::spec_of<RevisionRole>().names,
            (std::vector<std::string>{"current", "options", "assignments", "impact", "draft", "base"}));
}

TEST(ContractRefTypes, ExportSourceAndRows) {
  const auto source = decode_case<MemoExportSource>(R"({"memo_id":"m","expected_revision":"r"})");
  EXPECT_EQ(source.text_layer, TextLayer::Source);
  EXPECT_EQ(source.editor_snapshot, std::nullopt);
  const auto row = decode_case<ListSelectionRow>(
      R"({"row_id":"1","source":{"memo_id":"m","expected_revision":"r","editor_snapshot":null},"selected":false,)"
      R"("origin":null})");
  EXPECT_EQ(row.notification, std::nullopt);

  test_support::expect_refusals<MemoExportSource>({
      {R"({"memo_id":"m","expected_revision":"r","text_layer":null})", "invalid type: null, expected string or map",
       "text_layer"},
      {R"({"memo_id":"m","expected_revision":"r","format":"pdf"})",
       "unknown field `format`, expected one of `memo_id`, `expected_revision`, `text_layer`, `editor_snapshot`",
       "format"},
      {R"({"memo_id":"m","expected_revision":"r","text_layer":{"source":null,"processed":null}})",
       "invalid value: map, expected map with a single key", "text_layer"},
      {R"({"memo_id":"m","expected_revision":"r","text_layer":"both"})",
       "unknown variant `both`, expected `source` or `processed`", "text_layer"},
  });
  test_support::expect_refusals<ExportEditorSnapshot>({
      {R"({"editor_session_id":"e","expected_draft_revision":"r","x":1})",
       "unknown field `x`, expected `editor_session_id` or `expected_draft_revision`", "x"},
  });
  test_support::expect_refusals<ListSelectionRow>({
      {R"({"row_id":"1","source":{"memo_id":"m","expected_revision":"r"}})", "missing field `selected`", "."},
      {R"({"row_id":"1","source":{"memo_id":"m","expected_revision":"r"},"selected":true,"y":0})",
       "unknown field `y`, expected one of `row_id`, `source`, `selected`, `origin`, `notification`", "y"},
  });

  const json::Json schema = json::root_schema<ListSelectionRow>();
  EXPECT_EQ(schema["required"], json::Json::array({"row_id", "source", "selected"}));
  EXPECT_EQ(schema["properties"]["origin"]["type"], json::Json::array({"string", "null"}));
  EXPECT_EQ(schema["$defs"]["MemoExportSource"]["properties"]["text_layer"]["default"], "source");
  EXPECT_EQ(schema["$defs"]["MemoExportSource"]["properties"]["editor_snapshot"]["description"],
            "Capture this complete working version without forcing a Save.");
  EXPECT_EQ(schema["$defs"]["MemoExportSource"]["required"], json::Json::array({"memo_id", "expected_revision"}));
}

TEST(ContractRefTypes, NotificationPreconditionList) {
  auto read = [](const char* text) { return read_notification_preconditions(test_support::parse_case(text)); };
  const auto both = read(R"([["n1","r1"],{"expected_revision":"r2","notification_id":"n2"}])");
  ASSERT_TRUE(both.has_value()) << both.error().message;
  EXPECT_EQ(*both, (std::vector<NotificationPrecondition>{{"n1", "r1"}, {"n2", "r2"}}));
  EXPECT_TRUE(read("[]")->empty());

  const std::vector<test_support::Refusal> refusals = {
      {R"({"items":[]})", "invalid type: map, expected a sequence", "."},
      {R"([["n1"]])", "invalid length 1, expected struct NotificationPrecondition with 2 elements", "[0]"},
      {R"([["n1","r","x"]])", "invalid length 3, expected fewer elements in array", "[0]"},
      {R"([["n1","r"],"n2"])", "invalid type: string \"n2\", expected struct NotificationPrecondition", "[1]"},
      {R"([{"notification_id":"n","expected_revision":"r","z":1}])",
       "unknown field `z`, expected `notification_id` or `expected_revision`", "[0].z"},
      {R"([{"notification_id":"n"}])", "missing field `expected_revision`", "[0]"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.input);
    const auto result = read(c.input.c_str());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().path, c.path);
  }
  test_support::expect_refusals<NotificationMutationRequest>({
      {R"("x")", "invalid type: string \"x\", expected struct NotificationMutationRequest", "."},
  });
}

TEST(AttachmentListRequestReader, ObjectAndArrayForms) {
  const auto only_memo = read_attachment_list_request(test_support::parse_case(R"({"memo_id":"m"})"));
  ASSERT_TRUE(only_memo.has_value());
  EXPECT_EQ(*only_memo, (AttachmentListRequest{"m", std::nullopt, std::nullopt}));
  EXPECT_EQ(
      read_attachment_list_request(test_support::parse_case(R"({"memo_id":"m","limit":null,"cursor":null})")).value(),
      *only_memo);
  EXPECT_EQ(read_attachment_list_request(test_support::parse_case(R"(["m",10,null])")).value(),
            (AttachmentListRequest{"m", 10, std::nullopt}));
  EXPECT_EQ(read_attachment_list_request(test_support::parse_case(R"({"memo_id":"m","limit":0})")).value().limit,
            std::optional<core::json::Size>(0));

  struct Case {
    const char* input;
    const char* argument_error;
    const char* argument_path;
  };
  const Case cases[] = {
      {R"(["m",10])", "invalid length 2, expected struct AttachmentListRequest with 3 elements", "."},
      {R"(["m",10,null,1])", "invalid length 4, expected fewer elements in array", "."},
      {R"({"memo_id":"m","offset":1})", "unknown field `offset`, expected one of `memo_id`, `limit`, `cursor`",
       "offset"},
      {R"({"limit":1})", "missing field `memo_id`", "."},
      {R"({"memo_id":"m","limit":-1})", "invalid value: integer `-1`, expected usize", "limit"},
      {R"({"memo_id":"m","limit":2.5})", "invalid type: floating point `2.5`, expected usize", "limit"},
      {R"("m")", "invalid type: string \"m\", expected struct AttachmentListRequest", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto result = read_attachment_list_request(test_support::parse_case(c.input));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, core::ErrorCode::InvalidArgument);
    EXPECT_EQ(result.error().message, "Arguments do not match the operation schema");
    EXPECT_FALSE(result.error().retryable);
    EXPECT_EQ(result.error().details["argument_error"], c.argument_error);
    EXPECT_EQ(result.error().details["argument_path"], c.argument_path);
  }

  // A long decoder message arrives cut to 256 characters.
  const std::string key(300, 'k');
  const auto cut = read_attachment_list_request(nlohmann::json{{"memo_id", "m"}, {key, 1}});
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().details["argument_error"].get<std::string>().size(), 256u);
}

}  // namespace
}  // namespace quillet::application_api_types
