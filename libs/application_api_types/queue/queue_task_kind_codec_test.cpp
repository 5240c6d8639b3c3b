// The kind of a queue task and the kinds of model resource it needs, read from JSON values.
#include <gtest/gtest.h>

#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/queue/queue_records.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using ResourceKinds = std::vector<QueueResourceKind>;

TEST(QueueTaskKindCodec, StringAndSingleKeyFormsDecodeAlike) {
  EXPECT_EQ(test_support::decode_case<QueueTaskKind>(R"("audio_file")"), QueueTaskKind::AudioFile);
  EXPECT_EQ(test_support::decode_case<QueueTaskKind>(R"({"audio_file":null})"), QueueTaskKind::AudioFile);
  EXPECT_EQ(test_support::decode_case<ResourceKinds>(R"(["language","language"])"),
            (ResourceKinds{QueueResourceKind::Language, QueueResourceKind::Language}));
  EXPECT_TRUE(test_support::decode_case<ResourceKinds>("[]").empty());
}

TEST(QueueTaskKindCodec, Refusals) {
  test_support::expect_refusals<QueueTaskKind>({
      {R"({"audio_file":1})", "invalid type: integer `1`, expected unit", "audio_file"},
      {R"("Audio_File")",
       "unknown variant `Audio_File`, expected one of `recording`, `audio_file`, `subtitles`, `text`, `selection`, "
       "`agent`",
       "."},
  });
  test_support::expect_refusals<ResourceKinds>({
      {R"("speech")", "invalid type: string \"speech\", expected a sequence", "."},
      {R"(["speech",3])", "invalid type: integer `3`, expected string or map", "[1]"},
      {R"(["vision"])", "unknown variant `vision`, expected one of `speech`, `language`, `embedding`", "[0]"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
