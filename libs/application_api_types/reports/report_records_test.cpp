#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/reports/report_operations.h"
#include "application_api_types/reports/report_records.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(ReportRequests, PageRequestFiltersAndStatus) {
  constexpr const char* kEmpty =
      R"({"cursor":null,"limit":50,"memo_id":null,"plan_id":null,"query":null,"status":null})";
  expect_normaliser_cases(
      &normalise_request<ReportPageRequest>,
      {
          {"{}", kEmpty},
          {R"({"status":null})", kEmpty},
          {R"({"status":{"completed":null}})",
           R"({"cursor":null,"limit":50,"memo_id":null,"plan_id":null,"query":null,"status":"completed"})"},
          {R"({"limit":0,"query":"q"})",
           R"({"cursor":null,"limit":0,"memo_id":null,"plan_id":null,"query":"q","status":null})"},
          {R"({"status":"Active"})", nullptr, "unknown variant `Active`, expected one of `active`, `completed`, `failed`",
           "status"},
          {R"({"status":{"active":null,"failed":null}})", nullptr,
           "invalid value: map, expected map with a single key", "status"},
          {R"({"status":true})", nullptr, "invalid type: boolean `true`, expected string or map", "status"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"([null,null,null,null])", nullptr, "invalid length 5, expected struct ReportPageRequest with 6 elements"},
          {R"({"title":"t"})", nullptr,
           "unknown field `title`, expected one of `memo_id`, `plan_id`, `query`, `status`, `limit`, `cursor`", "title"},
      });
  expect_normaliser_cases(&normalise_request<ReportRequest>,
                          {
                              {R"(["r"])", R"({"report_id":"r"})"},
                              {R"({"report_id":"r","revision":"v"})", nullptr,
                               "unknown field `revision`, expected `report_id`", "revision"},
                              {"[]", nullptr, "invalid length 0, expected struct ReportRequest with 1 element"},
                          });
}

TEST(ReportRequests, TextAndMessageReads) {
  expect_normaliser_cases(
      &normalise_request<ReportTextRequest>,
      {
          {R"({"report_id":"r","expected_revision":"v"})",
           R"({"content":"result","expected_revision":"v","length":null,"offset":0,"report_id":"r"})"},
          {R"({"report_id":"r","expected_revision":"v","content":{"error":null},"length":300000})",
           R"({"content":"error","expected_revision":"v","length":300000,"offset":0,"report_id":"r"})"},
          {R"({"report_id":"r","expected_revision":"v","length":0})",
           R"({"content":"result","expected_revision":"v","length":0,"offset":0,"report_id":"r"})"},
          {R"({"report_id":"r","expected_revision":"v","content":"Error"})", nullptr,
           "unknown variant `Error`, expected `result` or `error`", "content"},
          {R"({"report_id":"r","expected_revision":"v","content":null})", nullptr,
           "invalid type: null, expected string or map", "content"},
          {R"({"report_id":"r"})", nullptr, "missing field `expected_revision`"},
          {R"(["r","v"])", nullptr, "invalid length 4, expected struct ReportTextRequest with 5 elements"},
          {R"(["r"])", nullptr, "invalid length 1, expected struct ReportTextRequest with 5 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<ReportMessagesRequest>,
      {
          {R"({"report_id":"r","expected_revision":"v"})",
           R"({"cursor":null,"expected_revision":"v","limit":50,"report_id":"r"})"},
          {R"(["r","v",5])", nullptr, "invalid length 3, expected struct ReportMessagesRequest with 4 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<ReportMessageTextRequest>,
      {
          {R"({"report_id":"r","expected_revision":"v","message_index":2})",
           R"({"expected_revision":"v","length":null,"message_index":2,"offset":0,"report_id":"r"})"},
          {R"({"report_id":"r","expected_revision":"v"})", nullptr, "missing field `message_index`"},
          {R"(["r","v",2])", nullptr, "invalid length 4, expected struct ReportMessageTextRequest with 5 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<ReportMutationRequest>,
      {
          {R"({"report_id":"r","expected_revision":"v","idempotency_key":"k"})",
           R"({"expected_revision":"v","idempotency_key":"k","report_id":"r"})"},
          {R"({"report_id":"r","expected_revision":"v"})", nullptr, "missing field `idempotency_key`"},
          {R"({"report_id":"r","expected_revision":"v","idempotency_key":"k","title":"t"})", nullptr,
           "unknown field `title`, expected one of `report_id`, `expected_revision`, `idempotency_key`", "title"},
      });
}

TEST(ReportRecords, SchemasAndWrittenForms) {
  const json::Json text_request = json::root_schema<ReportTextRequest>();
  EXPECT_EQ(text_request["required"], json::Json::array({"report_id", "expected_revision"}));
  EXPECT_EQ(text_request["properties"]["content"]["default"], "result");
  EXPECT_EQ(text_request["properties"]["offset"]["default"], 0);
  EXPECT_EQ(text_request["properties"]["length"]["description"], "Exact UTF-8 byte range, or a bounded prefix when omitted.");
  EXPECT_EQ(text_request["$defs"]["ReportContent"]["enum"], json::Json::array({"result", "error"}));
  const json::Json page_request = json::root_schema<ReportPageRequest>();
  EXPECT_FALSE(page_request.contains("required"));
  EXPECT_EQ(page_request["properties"]["limit"]["default"], 50);
  EXPECT_EQ(json::spec_of<ReportPageRequest>().identity, "application_api_types::reports::ReportPageRequest");
  const json::Json page = json::root_schema<ReportPage>();
  EXPECT_FALSE(page.contains("additionalProperties"));
  EXPECT_EQ(page["required"], json::Json::array({"items"}));
  EXPECT_TRUE(page["$defs"].contains("ReportStatus"));
  EXPECT_FALSE(json::root_schema<ReportRequest>().contains("$defs"));
  EXPECT_EQ(json::root_schema<ReportText>()["required"],
            json::Json::array({"report_id", "revision", "text", "total_bytes", "offset", "length", "truncated"}));
  EXPECT_EQ(json::root_schema<ReportDeletionResult>()["properties"]["affected_ids"]["description"],
            "Deleted report IDs. Historical receipts may be empty; a committed\n"
            "report_id still identifies the report removed by this operation.");
  // A message read writes the index and a null content; both keys are always there.
  const json::Json message_read = json::to_value(ReportText{"r", "v", 2, std::nullopt, "", 0, 0, 0, false, {}});
  EXPECT_EQ(message_read["content"], nullptr);
  EXPECT_EQ(message_read["next_offset"], nullptr);
  EXPECT_EQ(message_read["message_index"], 2);
}

TEST(ReportOperations, SevenEntriesInOrder) {
  using E = Effect;
  using K = ResultKind;
  constexpr auto kReport = ResourceKind::Report;
  constexpr auto kNone = MemoCitationEffect::None;
  const auto ops = build_report_operations();
  test_support::expect_descriptor_cases(
      ops, {
               {"reports.list", "reports", E::Read, K::ReportPage, kReport, kNone, false, false, 0,
                "ReportPageRequest", "ReportPage"},
               {"reports.get", "report", E::Read, K::Report, kReport, kNone, false, false, 0, "ReportRequest",
                "ReportSnapshot"},
               {"reports.read", "report", E::Read, K::ReportText, kReport, kNone, false, false, 0, "ReportTextRequest",
                "ReportText"},
               {"reports.messages", "report", E::Read, K::ReportMessages, kReport, kNone, false, false, 0,
                "ReportMessagesRequest", "ReportMessages"},
               {"reports.message_read", "report", E::Read, K::ReportText, kReport, kNone, false, false, 0,
                "ReportMessageTextRequest", "ReportText"},
               {"reports.mark_viewed", "report", E::Write, K::ReportMutation, kReport, kNone, true, true, 1,
                "ReportMutationRequest", "ReportMutationResult"},
               {"reports.delete", "report", E::Write, K::ReportDeletion, kReport, kNone, true, true, 1,
                "ReportMutationRequest", "ReportDeletionResult"},
           });
  EXPECT_EQ(ops[4].tool_name, "reports_message_read");
  EXPECT_EQ(ops[4].cli_command, "qlt reports message-read");
  EXPECT_EQ(ops[5].preconditions, ops[6].preconditions);
  EXPECT_EQ(ops[5].normalise, ops[6].normalise);
  EXPECT_EQ(json::to_value(ops[6].preconditions),
            json::Json::array({{{"kind", "report"},
                                {"id_path", "/report_id"},
                                {"revision_path", "/expected_revision"},
                                {"revision_role", "current"},
                                {"owner_path", nullptr}}}));
  // The deletion's guidance tells the caller what it loses.
  EXPECT_EQ(ops[6].guidance.related_operations,
            (std::vector<std::string>{"reports.get", "jobs.list", "jobs.get", "jobs.input_read", "jobs.result_read"}));
  const std::size_t lengths[] = {166, 133, 280, 180, 230, 167, 300};
  for (std::size_t k = 0; k < ops.size(); ++k) EXPECT_EQ(ops[k].description.size(), lengths[k]) << ops[k].id;
}

}  // namespace
}  // namespace quillet::application_api_types
