#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/operation_results/operation_status.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_content_refusals;
using test_support::parse_case;

const std::string kImportKeys =
    R"("affected_ids":["m1"],"memos":[],"operation_id":"op","resources":[],"status":"committed")";

ImportOperationStatusResult read_import(const std::string& text) {
  auto decoded = json::decode_content<ImportOperationStatusResult>(parse_case(text));
  EXPECT_TRUE(decoded.has_value()) << text << ": " << decoded.error().message;
  return decoded.value_or(ImportOperationStatusResult{});
}

TEST(ImportOperationStatusResult, ReadsTheStoredResultWithItsDelivery) {
  const auto plain = read_import("{" + kImportKeys + R"(,"editor_delivery":"applied","note":1,"warnings":[]})");
  EXPECT_EQ(plain.result.operation_id, "op");
  EXPECT_EQ(plain.editor_delivery, EditorDeliveryStatus::Applied);
  EXPECT_EQ(plain.original_request, std::nullopt);
  EXPECT_EQ(read_import("{" + kImportKeys + R"(,"editor_delivery":"applied","original_request":null,"warnings":[]})"),
            plain);

  const auto warned = read_import("{" + kImportKeys +
                                  R"(,"editor_delivery":"applied","warnings":[{"kind":"missing_asset",)"
                                  R"("memo_id":"m1","reference":"a.png"},{"kind":0,"memo_id":"m1","reference":"b"},)"
                                  R"(["missing_asset","m2","c"]]})");
  const std::vector<ImportWarning> expected = {MissingAssetWarning{"m1", "a.png"}, MissingAssetWarning{"m1", "b"},
                                               MissingAssetWarning{"m2", "c"}};
  EXPECT_EQ(warned.result.warnings, expected);
}

TEST(ImportOperationStatusResult, RefusesAnIncompleteResultOrAMalformedWarning) {
  expect_content_refusals<ImportOperationStatusResult>({
      {"{" + kImportKeys + R"(,"warnings":[]})", "missing field `editor_delivery`", "."},
      {R"({"affected_ids":[],"editor_delivery":"applied","memos":[],"operation_id":"op","status":"s","warnings":[]})",
       "missing field `resources`", "."},
      {"{" + kImportKeys +
           R"(,"editor_delivery":"applied","warnings":[{"kind":"missing_asset","memo_id":"m","path":"p","reference":"r"}]})",
       "unknown field `path`, expected `memo_id` or `reference`", "warnings[0]"},
      {R"([])", "invalid type: sequence, expected struct ImportOperationStatusResult", "."},
  });
  expect_content_refusals<ImportWarning>({
      {R"({"memo_id":"m","reference":"r"})", "missing field `kind`", "."},
      {R"({"kind":"missing_file","memo_id":"m","reference":"r"})",
       "unknown variant `missing_file`, expected `missing_asset`", "kind"},
      {R"({"kind":1,"memo_id":"m","reference":"r"})", "invalid value: integer `1`, expected variant index 0 <= i < 1",
       "kind"},
      {R"({"kind":"missing_asset","reference":"r"})", "missing field `memo_id`", "."},
      {R"({"kind":"missing_asset","memo_id":"m"})", "missing field `reference`", "."},
      {R"([])", "missing field `kind`", "."},
      {R"(["missing_asset","m"])",
       "invalid length 1, expected struct variant ImportWarning::MissingAsset with 2 elements", "."},
      {R"("missing_asset")", R"(invalid type: string "missing_asset", expected internally tagged enum ImportWarning)",
       "."},
  });
}

TEST(ImportOperationStatusResult, WritesEveryListAndEachWarningWhole) {
  DocumentImportResult result;
  result.operation_id = "op";
  result.status = "committed";
  result.warnings = {MissingAssetWarning{"m1", "a.png"}};
  EXPECT_EQ(json::to_text(result),
            R"({"operation_id":"op","status":"committed","memos":[],"affected_ids":[],"resources":[],)"
            R"("warnings":[{"kind":"missing_asset","memo_id":"m1","reference":"a.png"}]})");
}

}  // namespace
}  // namespace quillet::application_api_types
