#include "application_api_types/shared/shared_records.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(SharedRecords, EditorTargetSchemaAndReading) {
  const json::Json doc = root_contract<EditorMutationTarget>();
  EXPECT_EQ(doc["additionalProperties"], false);
  EXPECT_EQ(doc["required"],
            json::Json::array({"memo_id", "editor_session_id", "expected_draft_revision", "expected_revision"}));
  EXPECT_EQ(doc["properties"]["text_layer"], json::Json({{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
  EXPECT_EQ(doc["$defs"]["TextLayer"]["enum"], json::Json::array({"source", "processed"}));

  expect_normaliser_cases(
      &normalise_request<EditorMutationTarget>,
      {
          {R"({"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r"})",
           R"({"editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r","memo_id":"m",
               "text_layer":"source"})"},
          {R"(["m","processed","e","d","r"])",
           R"({"editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r","memo_id":"m",
               "text_layer":"processed"})"},
          {R"({"memo_id":"m","text_layer":null,"editor_session_id":"e","expected_draft_revision":"d",
               "expected_revision":"r"})",
           nullptr, "invalid type: null, expected string or map", "text_layer"},
          {R"({"memo_id":"m","editor_session_id":"e","expected_revision":"r"})", nullptr,
           "missing field `expected_draft_revision`"},
          // Only the memo id: the text layer defaults, the session id is the first position missing.
          {R"(["m"])", nullptr, "invalid length 2, expected struct EditorMutationTarget with 5 elements"},
          {R"({"memoId":"m"})", nullptr,
           "unknown field `memoId`, expected one of `memo_id`, `text_layer`, `editor_session_id`, "
           "`expected_draft_revision`, `expected_revision`",
           "memoId"},
      });
}

TEST(SharedRecords, MemoPreconditionAndJobInputRead) {
  EXPECT_EQ(root_contract<MemoPrecondition>()["required"], json::Json::array({"memo_id", "expected_revision"}));
  expect_normaliser_cases(&normalise_request<MemoPrecondition>,
                          {
                              {R"(["m","r"])", R"({"expected_revision":"r","memo_id":"m"})"},
                              {R"({"memo_id":"m"})", nullptr, "missing field `expected_revision`"},
                              {R"({"memo_id":"m","expected_revision":"r","x":1})", nullptr,
                               "unknown field `x`, expected `memo_id` or `expected_revision`", "x"},
                              {"5", nullptr, "invalid type: integer `5`, expected struct MemoPrecondition"},
                          });

  const json::Json read = root_contract<JobInputReadRequest>();
  EXPECT_EQ(read["required"], json::Json::array({"job_id", "expected_revision"}));
  EXPECT_EQ(read["properties"]["offset"],
            json::Json({{"type", "integer"}, {"format", "uint64"}, {"minimum", 0}, {"default", 0}}));
  EXPECT_EQ(read["properties"]["length"], json::Json({{"type", {"integer", "null"}}, {"format", "uint"}, {"minimum", 0}}));
  expect_normaliser_cases(
      &normalise_request<JobInputReadRequest>,
      {
          {R"({"job_id":"j","expected_revision":"r"})",
           R"({"expected_revision":"r","job_id":"j","length":null,"offset":0})"},
          {R"({"job_id":"j","expected_revision":"r","offset":5000000000,"length":10})",
           R"({"expected_revision":"r","job_id":"j","length":10,"offset":5000000000})"},
          {R"({"job_id":"j","expected_revision":"r","offset":-1})", nullptr,
           "invalid value: integer `-1`, expected u64", "offset"},
      });

  const json::Json result = root_contract<JobInputReadResult>();
  EXPECT_EQ(result["required"], json::Json::array({"input", "offset", "text", "chunk_sha256", "complete"}));
  EXPECT_EQ(result["additionalProperties"], false);
  EXPECT_EQ(result["$defs"]["JobInputSnapshot"]["required"],
            json::Json::array({"job_id", "report_id", "revision", "byte_count", "sha256"}));
}

TEST(SharedRecords, ReportSnapshotIsOpenAndWritesEveryField) {
  const json::Json doc = root_contract<ReportSnapshot>();
  EXPECT_FALSE(doc.contains("additionalProperties"));
  EXPECT_EQ(doc["required"], json::Json::array({"report_id", "revision", "status", "created_at", "updated_at",
                                                "is_viewed", "is_deferred", "request_truncated", "error_truncated",
                                                "body_total_bytes", "message_count"}));
  EXPECT_EQ(doc["$defs"]["ReportStatus"]["enum"], json::Json::array({"active", "completed", "failed"}));
  EXPECT_TRUE(json::decode_value<ReportSnapshot>(*json::parse(
                                                     R"({"report_id":"a","revision":"r","status":"failed",
                                                         "created_at":"c","updated_at":"u","is_viewed":true,
                                                         "is_deferred":false,"request_truncated":false,
                                                         "error_truncated":false,"body_total_bytes":3,
                                                         "message_count":1,"later_member":1})"))
                  .has_value());

  test_support::expect_round_trip(ReportSnapshot{"a", "r", ReportStatus::Completed, "c", "u", "m", "p", "2024-01-01",
                                                 true, true, "q", 300, true, "e", 2, false, 9, 4});
  test_support::expect_round_trip(JobInputReadResult{
      {"j", "rep", "rev", "m", "mr", "p", "pr", 12, "sha"}, 4, "text", "chunk", 8, true});
  test_support::expect_names_round_trip<EditorDeliveryStatus>();
  EXPECT_EQ(root_contract<EditorDeliveryStatus>()["enum"],
            json::Json::array({"pending", "applied", "editor_conflict_preserved", "no_open_editor", "unavailable",
                               "unknown_after_restart"}));
}

TEST(SharedRecords, ReportTextExcerptCutsAtWholeCharacters) {
  const std::string euro = "\xE2\x82\xAC";
  struct Row {
    const char* name;
    std::optional<std::string> text;
    ReportTextExcerpt expected;
  };
  const Row rows[] = {
      {"no text", std::nullopt, {}},
      {"empty", std::string(), {std::string(), 0, false}},
      {"exactly the bound", std::string(256, 'a'), {std::string(256, 'a'), 256, false}},
      {"one byte over", std::string(257, 'a'), {std::string(256, 'a'), 257, true}},
      // A three-byte character over bytes 255 to 257 is left out whole.
      {"character across the bound", std::string(255, 'a') + euro, {std::string(255, 'a'), 258, true}},
      {"character ending at the bound", std::string(253, 'a') + euro + "b",
       {std::string(253, 'a') + euro, 257, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(report_text_excerpt(r.text), r.expected);
  }
}

}  // namespace
}  // namespace quillet::application_api_types
