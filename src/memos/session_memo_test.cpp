#include "memos/session_memo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "memos/migrations/schema.h"
#include "memos_testing/memo_database.h"

namespace quillet::memos {
namespace {

using namespace memos_testing;  // NOLINT

TEST(SessionMemo, InsertWritesTheSessionIdTwiceAndNullsForAbsentValues) {
  TempDir dir;
  Connection c = open_app_connection(dir.db());
  QT_OK(create_device_state_schema(c));

  SessionMemoRow row;
  row.id = "ignored";
  row.session_id = "s1";
  row.created_at = "2024-05-01T10:00:00Z";
  row.source_text = "said";
  row.audio_duration_seconds = 1.5;
  row.is_viewed = true;
  row.completion_status = CompletionStatus::Warning;
  row.config_json = "{}";
  QT_OK(insert_session_memo(c, row, "body"));
  EXPECT_EQ(value(c, "SELECT id || '|' || pipeline_session_id || '|' || content || '|' || title || '|' || "
                     "is_viewed || '|' || completion_status || '|' || audio_duration_seconds FROM memos"),
            "s1|s1|body||1|warning|1.5");
  EXPECT_EQ(value(c, "SELECT count(*) FROM memos WHERE error_message IS NULL AND source_type IS NULL AND "
                     "audio_file_path IS NULL AND llm_duration_ms IS NULL"),
            "1");

  row.completion_status = CompletionStatus::None;
  auto again = insert_session_memo(c, row, "body");
  ASSERT_FALSE(again.has_value());  // the id exists already
  EXPECT_NE(again.error().find<core::SqliteError>(), nullptr);
}

TEST(SessionMemo, ConfigurationJsonAndPipelineFileName) {
  settings::ProcessingConfig config{.use_style = true,
                                    .use_translate = false,
                                    .use_subtitles = std::nullopt,
                                    .all_disabled = std::nullopt,
                                    .style = "fix_transcript",
                                    .target_language = "en",
                                    .source_language = std::nullopt,
                                    .custom_prompt = std::nullopt,
                                    .direct_generation = std::nullopt,
                                    .voice_dictation = false};
  EXPECT_EQ(core::json::write_compact(processing_config_to_json(config)),
            R"({"allDisabled":null,"customPrompt":null,"sourceLanguage":null,"style":"fix_transcript",)"
            R"("targetLanguage":"en","useStyle":true,"useSubtitles":null,"useTranslate":false,"voiceDictation":false})");
  config.direct_generation = true;
  EXPECT_TRUE(processing_config_to_json(config).contains("directGeneration"));
  EXPECT_EQ(pipeline_record_file_name("outputs", "abc"),
            "pipeline-outputs/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.json");
}

}  // namespace
}  // namespace quillet::memos
