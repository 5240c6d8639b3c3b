#include "panel_notifications/memo_completion.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "panel_notifications/test_inbox_database.h"

namespace quillet::panel_notifications {
namespace {

using test_support::column;
using test_support::exec;

constexpr const char* kDone = "2024-05-01T10:00:00Z";

struct WriteCase {
  const char* name;
  bool fast;
  bool whole_memo_agent;
  const char* stored_layer;
  std::string a, b;
  // What the memo holds afterwards.
  std::string source, processed, content, layer;
};

TEST(WriteProcessingResult, ChoosesTheStoredTextsAndLayer) {
  const WriteCase cases[] = {
      {"ordinary memo, differing processed text", false, false, "source", "said", "edited", "edited", "", "edited",
       "source"},
      {"ordinary memo, empty processed text", false, false, "source", "said", "", "said", "", "said", "source"},
      {"ordinary memo, blank processed text", false, false, "source", "said", "  ", "said", "", "said", "source"},
      // The stored layer of an ordinary memo never lets a blank processed text erase its only text.
      {"ordinary memo on the processed layer, blank processed text", false, false, "processed", "said", " ", "said",
       "", "said", "source"},
      {"ordinary memo on the processed layer, equal texts", false, false, "processed", "said", "said", "said", "",
       "said", "source"},
      {"quick recording, differing processed text", true, false, "source", "said", "edited", "said", "edited",
       "edited", "processed"},
      {"quick recording, equal texts keep the layer", true, false, "source", "said", "said", "said", "said", "said",
       "source"},
      {"quick recording on the processed layer, empty processed text", true, false, "processed", "said", "", "said",
       "", "", "processed"},
      {"whole-memo agent, blank processed text", false, true, "processed", "said", "   ", "said", "", "said",
       "source"},
      {"whole-memo agent quick recording", true, true, "processed", "said", "out", "said", "out", "out", "processed"},
  };
  for (const WriteCase& k : cases) {
    SCOPED_TRACE(k.name);
    core::Connection c = test_support::open_inbox_database();
    exec(c, std::string("INSERT INTO memos(id,content,created_at,is_fast_record,last_text_layer) VALUES('m','old',"
                        "'t',") + (k.fast ? "1" : "0") + ",'" + k.stored_layer + "')");
    if (k.whole_memo_agent) exec(c, "INSERT INTO memo_plans(id,owner_memo_id,kind) VALUES('p','m','agent')");
    ProcessingTextResult r;
    r.source_text = k.a;
    r.processed_text = k.b;
    auto done = write_processing_result_to_memo(c, "m", r, kDone);
    ASSERT_TRUE(done.has_value()) << done.error().message();
    EXPECT_EQ(column(c, "SELECT source_text||'|'||processed_text||'|'||content||'|'||last_text_layer FROM memos"),
              k.source + "|" + k.processed + "|" + k.content + "|" + k.layer);
  }
}

TEST(WriteProcessingResult, CompletesEveryMemoButAnUnfinishedQuickRecording) {
  core::Connection c = test_support::open_inbox_database();
  exec(c,
       "INSERT INTO memos(id,content,created_at,is_fast_record,memo_completed_at,pipeline_session_id,source_type) "
       "VALUES('draft','','t',1,NULL,'s1','recording'),('emptied','','t',1,'','s2',NULL),"
       "('plain','','t',0,NULL,'s3',NULL),('draft2','','t',1,NULL,'plain',NULL)");
  ProcessingTextResult r;
  r.source_text = "said";
  r.transcription_duration_ms = 12;
  r.error_message = "careful";
  r.completion_status = CompletionStatus::warning;
  auto draft = write_processing_result_to_memo(c, "s1", r, kDone);
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->memo_id, "draft");
  EXPECT_EQ(draft->completed_at, kDone);
  EXPECT_EQ(draft->source_type, "recording");
  EXPECT_TRUE(draft->is_fast_record);
  ASSERT_TRUE(write_processing_result_to_memo(c, "s2", r, kDone).has_value());
  // "plain" is both a memo id and another memo's session id: the memo with that id is written.
  auto plain = write_processing_result_to_memo(c, "plain", r, kDone);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->memo_id, "plain");
  EXPECT_EQ(column(c, "SELECT id||'='||COALESCE(memo_completed_at,'null') FROM memos ORDER BY id"),
               "draft=null,draft2=null,emptied=2024-05-01T10:00:00Z,plain=2024-05-01T10:00:00Z");
  EXPECT_EQ(column(c, "SELECT transcription_duration_ms||','||COALESCE(llm_duration_ms,'null')||','||"
                      "completion_status||','||error_message FROM memos WHERE id='plain'"),
            "12,null,warning,careful");
  EXPECT_EQ(write_processing_result_to_memo(c, "none", r, kDone).error().message(), "Query returned no rows");
}

TEST(WriteProcessingResult, MergesTheProducerConfiguration) {
  core::Connection c = test_support::open_inbox_database();
  exec(c, "INSERT INTO memos(id,content,created_at,config_json) VALUES('m','','t','{\"sourceType\":\"upload\",\"z\":1}')");
  ProcessingTextResult r;
  struct Case {
    const char* producer;
    const char* error;  // none: written
  };
  const Case refused[] = {{"[1]", "The producer configuration must be an object"}, {"{", nullptr}};
  for (const Case& k : refused) {
    SCOPED_TRACE(k.producer);
    r.producer_config = k.producer;
    auto out = write_processing_result_to_memo(c, "m", r, kDone);
    ASSERT_FALSE(out.has_value());
    if (k.error) {
      EXPECT_EQ(out.error().message(), k.error);
    }
    EXPECT_EQ(column(c, "SELECT content||config_json FROM memos"), "{\"sourceType\":\"upload\",\"z\":1}");
  }
  r.producer_config = "{\"sourceType\":\"file\",\"b\":true}";
  ASSERT_TRUE(write_processing_result_to_memo(c, "m", r, kDone).has_value());
  EXPECT_EQ(column(c, "SELECT config_json FROM memos"), "{\"b\":true,\"sourceType\":\"upload\",\"z\":1}");
  // Without a producer configuration the stored one stays as it is.
  exec(c, "UPDATE memos SET config_json='not json'");
  r.producer_config.reset();
  ASSERT_TRUE(write_processing_result_to_memo(c, "m", r, kDone).has_value());
  EXPECT_EQ(column(c, "SELECT config_json FROM memos"), "not json");
}

TEST(MergeProducerConfig, KeepsARealStoredSourceType) {
  const nlohmann::json producer = {{"sourceType", "file"}, {"a", 1}};
  struct Case {
    const char* stored;
    const char* merged;
  };
  const Case cases[] = {
      {R"({"sourceType":"upload"})", R"({"a":1,"sourceType":"upload"})"},
      {R"({"sourceType":""})", R"({"a":1,"sourceType":"file"})"},
      {R"({"sourceType":5,"a":0})", R"({"a":1,"sourceType":"file"})"},
      {"not json", R"({"a":1,"sourceType":"file"})"},
      {"[]", R"({"a":1,"sourceType":"file"})"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    EXPECT_EQ(merge_producer_config(k.stored, producer), k.merged);
  }
  EXPECT_EQ(merge_producer_config(R"({"sourceType":""})", nlohmann::json::object()), R"({"sourceType":""})");
}

}  // namespace
}  // namespace quillet::panel_notifications
