#include "application_api_types/views/view_summary.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// Summaries travel inside view replies, so they are read as buffered content.
TEST(ViewSummaryContent, ReadsObjectAndArrayFormsInAnyKeyOrder) {
  const std::string navigation =
      R"({"scope_id":"s","view_id":"v","label":"","revision":"","screen":"navigation"})";
  for (const std::string& input : {
           std::string(R"({"screen":"navigation","revision":"","label":"","view_id":"v","scope_id":"s"})"),
           std::string(R"({"scope_id":"s","view_id":"v","label":"","revision":"","screen":{"navigation":null}})"),
           std::string(R"({"scope_id":"s","view_id":"v","label":"","revision":"","screen":{"navigation":{}}})"),
           std::string(R"(["s","v","","","navigation"])"),
       }) {
    SCOPED_TRACE(input);
    auto summary = json::decode_content<ViewSummary>(test_support::parse_case(input));
    ASSERT_TRUE(summary.has_value()) << summary.error().message;
    EXPECT_EQ(json::to_text(*summary), navigation);
  }
  auto none = json::decode_content<std::optional<ViewSummary>>(json::Json());
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  auto empty = json::decode_content<std::vector<ViewSummary>>(json::Json::array());
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  test_support::expect_names_round_trip<ViewScreen>();
}

TEST(ViewSummaryContent, Refusals) {
  const std::string screens =
      "one of `application`, `document`, `attachments`, `memos`, `reminders`, `agent_schedule`, `folders`, "
      "`navigation`, `history`, `notifications`, `drafts`";
  test_support::expect_content_refusals<ViewSummary>({
      {R"({"scope_id":"s","view_id":"v","label":"l","revision":"r","screen":"memos","title":"t"})",
       "unknown field `title`, expected one of `scope_id`, `view_id`, `label`, `revision`, `screen`", "title"},
      {R"({"scope_id":"s","view_id":"v","label":"l","screen":"memos"})", "missing field `revision`", "."},
      {R"({"scope_id":"s","view_id":"v","label":"l","revision":"r","screen":7})",
       "invalid type: integer `7`, expected string or map", "screen"},
      {R"({"scope_id":"s","view_id":"v","label":"l","revision":"r","screen":"Navigation"})",
       "unknown variant `Navigation`, expected " + screens, "screen"},
      {R"({"scope_id":"s","view_id":"v","label":"l","revision":"r","screen":{"memos":null,"drafts":null}})",
       "invalid value: map, expected map with a single key", "screen"},
      {R"({"scope_id":1,"view_id":"v","label":"l","revision":"r","screen":"memos"})",
       "invalid type: integer `1`, expected a string", "scope_id"},
      {R"(["s","v","l","r"])", "invalid length 4, expected struct ViewSummary with 5 elements", "."},
      {R"(["s","v","l","r","memos",1])", "invalid length 6, expected 5 elements in sequence", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct ViewSummary", "."},
  });
  test_support::expect_content_refusals<std::vector<ViewSummary>>({
      {"null", "invalid type: null, expected a sequence", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
