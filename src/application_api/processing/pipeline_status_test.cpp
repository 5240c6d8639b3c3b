#include "application_api/processing/pipeline_status.h"

#include <string>

#include <gtest/gtest.h>

#include "application_api_types/processing/processing_records.h"
#include "core/json/codec_io.h"

namespace quillet::application_api {
namespace {

TEST(PipelineStatus, ValuesReadByExactName) {
  struct Case {
    std::string text;
    std::string read;  // empty: refused
    std::string error = "";
  };
  const Case cases[] = {
      {R"("applied")", "applied"},
      {R"({"applied":null})", "applied"},
      {R"( "retained_draft" )", "retained_draft"},
      {R"("Applied")", "", "unknown variant `Applied`, expected one of `pending`, `applied`, `retained_draft`"},
      {R"({"applied":1})", "", "invalid type"},
      {R"({"applied":null,"pending":null})", ""},
      {"1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = core::json::decode_text<PipelineApplication>(c.text);
    if (c.read.empty()) {
      ASSERT_FALSE(value.has_value());
      EXPECT_TRUE(value.error().message.starts_with(c.error)) << value.error().message;
      continue;
    }
    ASSERT_TRUE(value.has_value()) << value.error().message;
    EXPECT_EQ(core::json::to_text(*value), "\"" + c.read + "\"");
  }
  auto status = core::json::decode_text<PipelineCompletionStatus>(R"("Warning")");
  ASSERT_FALSE(status.has_value());
  EXPECT_TRUE(status.error().message.starts_with(
      "unknown variant `Warning`, expected one of `success`, `warning`, `error`"))
      << status.error().message;
}

// The snapshot of an execution without uploaded media and without a source language names both, as null.
TEST(PipelineStatus, SnapshotMembersWithoutMediaOrSourceLanguage) {
  application_api_types::ProcessingSnapshot snapshot;
  const nlohmann::json written = core::json::to_value(snapshot);
  ASSERT_TRUE(written.contains("input_media"));
  EXPECT_TRUE(written["input_media"].is_null());
  ASSERT_TRUE(written["processing"].contains("source_language"));
  EXPECT_TRUE(written["processing"]["source_language"].is_null());
  EXPECT_EQ(written["processing"].size(), 7u);

  auto listing = core::json::decode_text<application_api_types::ProcessingListRequest>("1");
  ASSERT_FALSE(listing.has_value());
  EXPECT_NE(listing.error().message.find("struct ProcessingListRequest"), std::string::npos)
      << listing.error().message;
}

}  // namespace
}  // namespace quillet::application_api
