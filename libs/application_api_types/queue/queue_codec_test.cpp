#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/queue/queue_records.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

// The eleven required members of a queue task, with `kind` and `position` given by the case.
std::string queue_task(const std::string& kind, const std::string& position, const std::string& extra = "") {
  return core::concat({R"({"task_id":"t","revision":"r","live_capture":false,"kind":)", kind,
                      R"(,"state":"running","created_at":"c","position":)", position,
                      R"(,"pinned":false,"control_available":true,"has_worker":true,"resources":["speech","speech"])",
                      extra, "}"});
}

TEST(QueueCodec, TaskSnapshotForms) {
  const auto task = decode_case<QueueTaskSnapshot>(queue_task(R"("agent")", "0"));
  EXPECT_FALSE(task.started_at.has_value());
  EXPECT_FALSE(task.text_preview.has_value());
  EXPECT_EQ(task.resources.size(), 2u);  // repeats kept
  EXPECT_EQ(decode_case<QueueTaskSnapshot>(queue_task(R"({"agent":null})", "0", R"(,"started_at":null)")), task);
  EXPECT_EQ(decode_case<QueueTaskSnapshot>(queue_task(R"("agent")", "0", R"(,"retryCount":{"a":[1]},"x":[])")), task);
  EXPECT_EQ(decode_case<QueueTaskSnapshot>(queue_task(R"("agent")", "18446744073709551615")).position.value,
            18446744073709551615u);
  EXPECT_EQ(json::write_compact(json::to_value(task)),
            R"({"assistant_chat_id":null,"assistant_voice_id":null,"control_available":true,"created_at":"c",)"
            R"("has_worker":true,"kind":"agent","live_capture":false,"phase":null,"pinned":false,"position":0,)"
            R"("report_id":null,"resources":["speech","speech"],"revision":"r","started_at":null,"state":"running",)"
            R"("task_id":"t","text_preview":null})");
  const auto positional = decode_case<QueueTaskSnapshot>(
      R"(["t","r",false,"agent","running","c",null,0,null,false,true,true,null,null,null,["speech","speech"],null])");
  EXPECT_EQ(positional, task);
  QueueTaskSnapshot full = task;
  full.started_at = "s";
  full.phase = "transcribing";
  full.report_id = "rep";
  full.assistant_chat_id = "chat";
  full.assistant_voice_id = "voice";
  full.text_preview = "preview";
  test_support::expect_round_trip(full);
  test_support::expect_names_round_trip<QueueTaskKind>();
  test_support::expect_names_round_trip<QueueResourceKind>();

  const auto control = decode_case<QueueControlResult>(R"({"operation_id":"o","status":"accepted","task_id":"t"})");
  EXPECT_EQ(decode_case<QueueControlResult>(R"(["o","accepted","t"])"), control);
}

TEST(QueueCodec, Refusals) {
  test_support::expect_refusals<QueueTaskSnapshot>({
      {R"({"task_id":"t"})", "missing field `revision`", "."},
      {R"({"live_capture":false})", "missing field `task_id`", "."},
      {queue_task(R"("agent")", "0").replace(queue_task(R"("agent")", "0").find(R"(,"position":0)"), 13, ""),
       "missing field `position`", "."},
      {queue_task(R"("agent")", "-1"), "invalid value: integer `-1`, expected usize", "position"},
      {queue_task(R"("agent")", "1.5"), "invalid type: floating point `1.5`, expected usize", "position"},
      {queue_task(R"({"agent":1})", "0"), "invalid type: integer `1`, expected unit", "kind.agent"},
      {queue_task(R"({})", "0"), "invalid value: map, expected map with a single key", "kind"},
      {queue_task(R"({"agent":null,"text":null})", "0"), "invalid value: map, expected map with a single key", "kind"},
      {queue_task(R"("Agent")", "0"),
       "unknown variant `Agent`, expected one of `recording`, `audio_file`, `subtitles`, `text`, `selection`, `agent`",
       "kind"},
      {queue_task(R"("agent")", "0", R"(,"resources":null)"), "invalid type: null, expected a sequence", "resources"},
      {queue_task(R"("agent")", "0", R"(,"resources":["gpu"])"),
       "unknown variant `gpu`, expected one of `speech`, `language`, `embedding`", "resources[0]"},
      {queue_task("7", "0", R"(,"task_id":8)"), "invalid type: integer `7`, expected string or map", "kind"},
      {R"(["t","r",false,"agent","running","c",null,0,null,false,true,true,null,null,null,[]])",
       "invalid length 16, expected struct QueueTaskSnapshot with 17 elements", "."},
      {R"(["t","r",false,"agent","running","c",null,0,null,false,true,true,null,null,null,[],null,1])",
       "invalid length 18, expected fewer elements in array", "."},
      {R"("t")", "invalid type: string \"t\", expected struct QueueTaskSnapshot", "."},
  });
  test_support::expect_refusals<QueueControlResult>({
      {R"({"operation_id":"o","task_id":"t"})", "missing field `status`", "."},
      {R"(["o","accepted"])", "invalid length 2, expected struct QueueControlResult with 3 elements", "."},
      {R"(null)", "invalid type: null, expected struct QueueControlResult", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
