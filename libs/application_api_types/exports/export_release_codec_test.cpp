#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/exports/export_jobs.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

TEST(ExportReleaseCodec, ReadsBothFormsAndRefusesOtherKeys) {
  EXPECT_TRUE(test_support::decode_case<ExportReleaseResult>(R"({"released":true})").released);
  EXPECT_TRUE(test_support::decode_case<ExportReleaseResult>("[true]").released);
  test_support::expect_refusals<ExportReleaseResult>({
      {R"({"released":true,"export_id":"x"})", "unknown field `export_id`, expected `released`", "export_id"},
      {R"({})", "missing field `released`", "."},
      {R"({"released":null})", "invalid type: null, expected a boolean", "released"},
      {R"([])", "invalid length 0, expected struct ExportReleaseResult with 1 element", "."},
      {R"([true,false])", "invalid length 2, expected fewer elements in array", "."},
      {R"("released")", "invalid type: string \"released\", expected struct ExportReleaseResult", "."},
  });
  EXPECT_EQ(core::json::decode_text<ExportReleaseResult>(R"({"released":true,"released":false})").error().message,
            "duplicate field `released` at line 1 column 28");
}

}  // namespace
}  // namespace quillet::application_api_types
