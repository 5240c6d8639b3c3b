#include "application_api_types/exports/export_jobs.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

ExportJobSnapshot ready_export_job() {
  ExportSnapshot artifact{"e", "r", ExportFormat::Pdf, "memo.pdf", "application/pdf", 10, "sha", std::nullopt, 1,
                          "set"};
  return ExportJobSnapshot{"e", "2026-01-01T00:00:00Z", "req", 1, "set", ExportJobState::Ready, artifact,
                           std::nullopt};
}

TEST(ExportJobPage, RootSchema) {
  const json::Json schema = root_contract<ExportJobPage>();
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  EXPECT_EQ(schema["title"], "ExportJobPage");
  EXPECT_EQ(schema["type"], "object");
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_EQ(schema["required"], json::Json::array({"items"}));
  EXPECT_FALSE(schema.contains("description"));
  EXPECT_EQ(schema["properties"], *json::parse(R"({"items":{"items":{"$ref":"#/$defs/ExportJobSnapshot"},)"
                                               R"("type":"array"},"next_cursor":{"type":["string","null"]}})"));
  const json::Json& defs = schema["$defs"];
  for (const char* name : {"ExportJobSnapshot", "ExportJobState", "ExportSnapshot", "ExportFormat", "ApiError"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(defs.contains(name));
  }
  EXPECT_EQ(defs["ExportJobSnapshot"]["required"], json::Json::array({"export_id", "created_at", "request_digest",
                                                                      "source_count", "source_set_digest", "state"}));
  EXPECT_EQ(defs["ExportJobSnapshot"]["properties"]["export"],
            *json::parse(R"({"anyOf":[{"$ref":"#/$defs/ExportSnapshot"},{"type":"null"}]})"));
  EXPECT_EQ(defs["ExportSnapshot"]["required"].size(), 9u);
  EXPECT_EQ(defs["ExportJobState"]["enum"], json::Json::array({"pending", "ready", "failed"}));
  // Built afresh by each call: exports.list and assistant.exports publish equal schemas.
  EXPECT_EQ(root_contract<ExportJobPage>(), schema);
}

TEST(ExportJobPage, ReadsOnlyItsOwnKeys) {
  const json::Json page = json::to_value(ExportJobPage{{ready_export_job()}, std::nullopt});
  EXPECT_TRUE(page["next_cursor"].is_null());
  EXPECT_TRUE(json::decode_value<ExportJobPage>(page).has_value());
  json::Json wider = page;
  wider["total"] = 1;
  EXPECT_FALSE(json::decode_value<ExportJobPage>(wider).has_value());
  json::Json without_cursor = page;
  without_cursor.erase("next_cursor");
  EXPECT_TRUE(json::decode_value<ExportJobPage>(without_cursor).has_value());
}

TEST(ExportJobPage, RecordsRoundTrip) {
  ExportJobSnapshot failed = ready_export_job();
  failed.state = ExportJobState::Failed;
  failed.export_.reset();
  failed.error = core::ApiError::make(core::ErrorCode::IoError, "disk full", true);
  test_support::expect_round_trip(ExportJobPage{{ready_export_job(), failed}, "next"});
  test_support::expect_names_round_trip<ExportJobState>();
  test_support::expect_names_round_trip<ExportFormat>();
}

}  // namespace
}  // namespace quillet::application_api_types
