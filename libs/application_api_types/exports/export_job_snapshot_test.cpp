#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/exports/export_jobs.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ExportJobSnapshotRecord, PendingJobWritesNullExportAndError) {
  const json::Json written = json::to_value(ExportJobSnapshot{});
  EXPECT_EQ(written.size(), 8u);
  EXPECT_TRUE(written["export"].is_null());
  EXPECT_TRUE(written["error"].is_null());
  EXPECT_EQ(written["state"], "pending");
  json::Json done = written;
  for (const char* state : {"done", "Pending"}) {
    SCOPED_TRACE(state);
    done["state"] = state;
    test_support::expect_refusals<ExportJobSnapshot>(
        {{done.dump(), core::concat({"unknown variant `", state, "`, expected one of `pending`, `ready`, `failed`"}),
          "state"}});
  }
  const json::Json schema = json::root_schema<ExportJobSnapshot>();
  EXPECT_EQ(schema["additionalProperties"], false);
  EXPECT_EQ(schema["properties"]["error"],
            (json::Json{{"anyOf", json::Json::array({{{"$ref", "#/$defs/ApiError"}}, {{"type", "null"}}})}}));
  EXPECT_TRUE(schema["$defs"].contains("ErrorCode"));
}

}  // namespace
}  // namespace quillet::application_api_types
