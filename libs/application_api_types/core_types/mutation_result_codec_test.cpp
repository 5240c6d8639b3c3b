// The JSON form of the result every write returns, read from a JSON value of its own and from the buffered
// entries of a record that flattens it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_receipts.h"
#include "application_api_types/core_types/write_results.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_content_refusals;
using test_support::expect_refusals;

constexpr std::string_view kWriterCapabilities =
    R"({"can_edit":true,"can_create_reminder":false,"can_create_agent_plan":true})";

std::string memo_with(std::string_view lifecycle, std::string_view capabilities = kWriterCapabilities) {
  return std::string(R"({"memo_id":"m","revision":"r2","title":"t","source":"manual","lifecycle":)") +
         std::string(lifecycle) + R"(,"capabilities":)" + std::string(capabilities) + "}";
}

std::string result_with_memo(const std::string& memo) {
  return R"({"operation_id":"o","affected_ids":["m"],"status":"committed","memo":)" + memo + "}";
}

TEST(MutationResultCodec, DecodedInputsWriteTheirCanonicalText) {
  const std::string bare = R"({"operation_id":"o","affected_ids":[],"memo":null,"status":"committed",)"
                           R"("warnings":[],"resources":[]})";
  const std::string with_memo =
      R"({"operation_id":"o","affected_ids":["m"],"memo":{"memo_id":"m","revision":"r2","title":"t",)"
      R"("source":"manual","lifecycle":"saved","expires_at":null,"capabilities":{"can_edit":true,)"
      R"("can_create_reminder":false,"can_create_agent_plan":true,"can_select_text_layer":false}},)"
      R"("status":"committed","warnings":[],"resources":[]})";
  test_support::expect_canonical_texts<MutationResult>({
      {R"({"operation_id":"o","affected_ids":[],"status":"committed"})", bare},
      {R"({"operation_id":"o","affected_ids":[],"status":"committed","memo":null,"extra":{"x":1}})", bare},
      {R"(["o",[],null,"committed"])", bare},
      {R"(["o",[],null,"committed",[],[]])", bare},
      {result_with_memo(memo_with(R"("saved")")), with_memo},
      {result_with_memo(memo_with(R"({"saved":null})")), with_memo},
      {result_with_memo(R"({"memo_id":"m","revision":"r2","title":"t","source":"manual","lifecycle":"saved",)"
                        R"("expires_at":null,"pinned":true,"capabilities":[true,false,true]})"),
       with_memo},
      {result_with_memo(R"(["m","r2","t","manual","saved",null,[true,false,true,false]])"), with_memo},
      {R"({"operation_id":"o","affected_ids":["a","b"],"status":"partial",)"
       R"("warnings":[{"folder_id":"f","code":"DESTINATION_MISSING"},["DESTINATION_MISSING","g"]],)"
       R"("resources":[{"kind":"memo","revision":"deleted","resource_id":"a"},["b","7","folder"]]})",
       R"({"operation_id":"o","affected_ids":["a","b"],"memo":null,"status":"partial",)"
       R"("warnings":[{"code":"DESTINATION_MISSING","folder_id":"f"},{"code":"DESTINATION_MISSING","folder_id":"g"}],)"
       R"("resources":[{"resource_id":"a","revision":"deleted","kind":"memo"},)"
       R"({"resource_id":"b","revision":"7","kind":"folder"}]})"},
  });
}

// Refused from a JSON value and, the same way, from buffered content.
TEST(MutationResultCodec, RefusedInputs) {
  test_support::expect_value_and_content_refusals<MutationResult>({
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":null})",
       "invalid type: null, expected a sequence", "warnings"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","resources":null})",
       "invalid type: null, expected a sequence", "resources"},
      {R"({"operation_id":"o","affected_ids":null,"status":"c"})", "invalid type: null, expected a sequence",
       "affected_ids"},
      {R"({"operation_id":"o","affected_ids":[]})", "missing field `status`", "."},
      {R"({"operation_id":"o"})", "missing field `affected_ids`", "."},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","resources":[{"resource_id":"a","revision":"r",)"
       R"("kind":"memo","note":1}]})",
       "unknown field `note`, expected one of `resource_id`, `revision`, `kind`", "resources[0].note"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","resources":[["a","r"]]})",
       "invalid length 2, expected struct ResourceVersion with 3 elements", "resources[0]"},
      {result_with_memo(memo_with(R"("saved")", R"({"can_edit":true,"can_create_reminder":true,)"
                                                R"("can_create_agent_plan":true,"note":1})")),
       "unknown field `note`, expected one of `can_edit`, `can_create_reminder`, `can_create_agent_plan`, "
       "`can_select_text_layer`",
       "memo.capabilities.note"},
      {result_with_memo(memo_with(R"("saved")", R"({"can_edit":true,"can_create_reminder":true,)"
                                                R"("can_create_agent_plan":true,"can_select_text_layer":null})")),
       "invalid type: null, expected a boolean", "memo.capabilities.can_select_text_layer"},
      {result_with_memo(memo_with(R"("saved")", "[true,true]")),
       "invalid length 2, expected struct ObjectCapabilities with 4 elements", "memo.capabilities"},
      {result_with_memo(memo_with(R"("Saved")")), "unknown variant `Saved`, expected `draft` or `saved`",
       "memo.lifecycle"},
      {result_with_memo(memo_with("{}")), "invalid value: map, expected map with a single key", "memo.lifecycle"},
      {result_with_memo(memo_with("1")), "invalid type: integer `1`, expected string or map", "memo.lifecycle"},
      {result_with_memo(R"(["m","r2","t","manual","saved",null])"),
       "invalid length 6, expected struct MutationMemo with 7 elements", "memo"},
      {result_with_memo(R"("m")"), "invalid type: string \"m\", expected struct MutationMemo", "memo"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[{"code":"DESTINATION_MISSING"}]})",
       "missing field `folder_id`", "warnings[0]"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[{"folder_id":"f"}]})",
       "missing field `code`", "warnings[0]"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[{"code":"DestinationMissing",)"
       R"("folder_id":"f"}]})",
       "unknown variant `DestinationMissing`, expected `DESTINATION_MISSING`", "warnings[0].code"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[{"code":"DESTINATION_MISSING",)"
       R"("folder_id":"f","memo_id":"m"}]})",
       "unknown field `memo_id`, expected `folder_id`", "warnings[0]"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[[]]})", "missing field `code`",
       "warnings[0]"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[["DESTINATION_MISSING"]]})",
       "invalid length 0, expected struct variant MutationWarning::DestinationMissing with 1 element",
       "warnings[0]"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[["DESTINATION_MISSING","f","g"]]})",
       "invalid length 2, expected 1 element in sequence", "warnings[0]"},
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":["DESTINATION_MISSING"]})",
       "invalid type: string \"DESTINATION_MISSING\", expected internally tagged enum MutationWarning",
       "warnings[0]"},
  });
  expect_refusals<MutationResult>({
      {R"(["o",[]])", "invalid length 2, expected struct MutationResult with 6 elements", "."},
      {R"(["o",[],null,"c",[],[],1])", "invalid length 7, expected fewer elements in array", "."},
      {R"("o")", "invalid type: string \"o\", expected struct MutationResult", "."},
      // Only buffered content takes a variant position or an empty object as a unit value.
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[{"code":0,"folder_id":"f"}]})",
       "invalid type: integer `0`, expected variant identifier", "warnings[0].code"},
      {result_with_memo(memo_with(R"({"saved":{}})")), "invalid type: map, expected unit", "memo.lifecycle.saved"},
  });
  expect_content_refusals<MutationResult>({
      {R"({"operation_id":"o","affected_ids":[],"status":"c","warnings":[{"code":1,"folder_id":"f"}]})",
       "invalid value: integer `1`, expected variant index 0 <= i < 1", "warnings[0].code"},
  });
}

TEST(MutationResultCodec, FlattenedEntriesLeaveTheEnclosingKeysAlone) {
  const std::string input = R"({"operation_id":"o","affected_ids":[],"status":"committed",)"
                            R"("warnings":[{"code":0,"folder_id":"f"}],"memo":)" +
                            memo_with(R"({"saved":{}})") + "}";
  auto flattened = json::decode_content<MutationResult>(json::Json::parse(input));
  ASSERT_TRUE(flattened.has_value()) << flattened.error().message;
  EXPECT_EQ(flattened->warnings, (std::vector<MutationWarning>{DestinationMissingWarning{"f"}}));
  ASSERT_TRUE(flattened->memo.has_value());
  EXPECT_EQ(flattened->memo->lifecycle, Lifecycle::Saved);

  // Read from text, a key of the result given twice is refused; a key of the enclosing record is not its own.
  test_support::expect_duplicate_key_in_text<DocumentEditResult>(
      R"({"operation_id":"o","affected_ids":[],"status":"c","status":"d","exact_edit_proof":null})", "status");
  auto enclosing = json::decode_text<DocumentEditResult>(
      R"({"exact_edit_proof":null,"operation_id":"o","affected_ids":[],"status":"c","own_key":1})");
  ASSERT_TRUE(enclosing.has_value()) << enclosing.error().message;
  EXPECT_EQ(enclosing->receipt.status, "c");
}

}  // namespace
}  // namespace quillet::application_api_types
