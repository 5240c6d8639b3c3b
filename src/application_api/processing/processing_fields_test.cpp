#include "application_api/processing/processing_fields.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api {
namespace {

TEST(ProcessingFields, SnapshotMembersAreAlwaysPresent) {
  nlohmann::json snapshot = nlohmann::json::object();
  ProcessingOptions options{true, false, true, false, "formal", "de", std::nullopt};
  serialize_processing_field(snapshot, options);
  serialize_input_media_field(snapshot, std::nullopt);
  EXPECT_EQ(core::json::write_compact(snapshot),
            R"({"input_media":null,"processing":{"all_disabled":false,"source_language":null,"style":"formal",)"
            R"("target_language":"de","use_style":true,"use_subtitles":true,"use_translate":false}})");

  options.source_language = "en";
  serialize_processing_field(snapshot, options);
  serialize_input_media_field(snapshot,
                              ProcessingMediaSnapshot{"r1", "talk.mp4", "video/mp4", 18446744073709551615u, "ab"});
  EXPECT_EQ(snapshot["processing"]["source_language"], "en");
  EXPECT_EQ(core::json::write_compact(snapshot["input_media"]),
            R"({"byte_count":18446744073709551615,"mime_type":"video/mp4","name":"talk.mp4","revision":"r1",)"
            R"("sha256":"ab"})");
}

TEST(ProcessingFields, PipelineStatusValues) {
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
      {R"({"applied":null,"pending":null})", "", ""},
      {"1", "", ""},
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
  EXPECT_TRUE(status.error().message.starts_with("unknown variant `Warning`, expected one of `success`, `warning`, "
                                                 "`error`"))
      << status.error().message;
}

}  // namespace
}  // namespace quillet::application_api
