// Assistant chats, message metadata and message pages, read from JSON values, and report states written.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "application_api_types/assistant/assistant_chats.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

constexpr const char* kChatArray = R"(["c","cr","Title","t0","t1",3])";
constexpr const char* kMessageArray = R"(["m","assistant","t",5000000000,"mr","j","p","completed",null])";

std::string message_with(const std::string& more) {
  return std::string(R"({"message_id":"m","role":"system","created_at":"t","body_bytes":5,"revision":"mr")") +
         (more.empty() ? "" : ",") + more + "}";
}

TEST(AssistantMessagePageCodec, AcceptedForms) {
  const AssistantChatSnapshot chat{"c", "cr", "Title", "t0", "t1", 3, std::nullopt};
  EXPECT_EQ(test_support::decode_case<AssistantChatSnapshot>(kChatArray), chat);
  EXPECT_EQ(test_support::decode_case<AssistantChatSnapshot>(R"(["c","cr","Title","t0","t1",3,null])"), chat);
  EXPECT_EQ(test_support::decode_case<AssistantChatSnapshot>(
                R"({"chat_id":"c","revision":"cr","title":"Title","created_at":"t0","updated_at":"t1",)"
                R"("turn_count":18446744073709551615,"unread_report_id":"u"})")
                .turn_count.value,
            18446744073709551615ULL);

  const AssistantMessageSnapshot system = test_support::decode_case<AssistantMessageSnapshot>(message_with(""));
  EXPECT_EQ(system.role, "system");
  EXPECT_EQ(system.state, std::nullopt);
  EXPECT_EQ(system.error, std::nullopt);
  EXPECT_EQ(test_support::decode_case<AssistantMessageSnapshot>(message_with(R"("state":null)")), system);
  EXPECT_EQ(test_support::decode_case<AssistantMessageSnapshot>(message_with(R"("state":{"failed":null})")).state,
            ReportStatus::Failed);
  const AssistantMessageSnapshot reply = test_support::decode_case<AssistantMessageSnapshot>(kMessageArray);
  EXPECT_EQ(reply.body_bytes.value, 5000000000ULL);
  EXPECT_EQ(reply.state, ReportStatus::Completed);

  const AssistantMessagePage page = test_support::decode_case<AssistantMessagePage>(
      std::string(R"({"chat":)") + kChatArray + R"(,"items":[)" + kMessageArray + "," + message_with("") + "]}");
  EXPECT_EQ(page.chat, chat);
  EXPECT_EQ(page.items, (std::vector<AssistantMessageSnapshot>{reply, system}));
  EXPECT_EQ(page.next_cursor, std::nullopt);
  EXPECT_EQ(test_support::decode_case<AssistantMessagePage>(std::string("[") + kChatArray + ",[],\"n\"]").next_cursor,
            "n");
}

TEST(AssistantMessagePageCodec, WritesEveryKey) {
  const AssistantMessagePage page{AssistantChatSnapshot{"c", "cr", "T", "t0", "t1", 0, std::nullopt},
                                  {AssistantMessageSnapshot{"m", "user", "t", 1, "mr", std::nullopt, std::nullopt,
                                                            std::nullopt, std::nullopt}},
                                  std::nullopt};
  EXPECT_EQ(json::to_text(page),
            R"({"chat":{"chat_id":"c","revision":"cr","title":"T","created_at":"t0","updated_at":"t1",)"
            R"("turn_count":0,"unread_report_id":null},"items":[{"message_id":"m","role":"user","created_at":"t",)"
            R"("body_bytes":1,"revision":"mr","job_id":null,"report_id":null,"state":null,"error":null}],)"
            R"("next_cursor":null})");
  EXPECT_EQ(json::write_compact(json::to_value(ReportStatus::Completed)), R"("completed")");
}

TEST(AssistantMessagePageCodec, Refusals) {
  test_support::expect_refusals<AssistantChatSnapshot>({
      {R"(["c","cr","Title","t0","t1"])", "invalid length 5, expected struct AssistantChatSnapshot with 7 elements",
       "."},
      {R"(["c","cr","Title","t0","t1",-1])", "invalid value: integer `-1`, expected usize", "[5]"},
      {R"(["c","cr","Title","t0","t1",2.5])", "invalid type: floating point `2.5`, expected usize", "[5]"},
      {R"({"chat_id":"c","revision":"cr","title":"T","created_at":"t0","updated_at":"t1","turn_count":1,"x":1})",
       "unknown field `x`, expected one of `chat_id`, `revision`, `title`, `created_at`, `updated_at`, "
       "`turn_count`, `unread_report_id`",
       "x"},
  });
  test_support::expect_refusals<AssistantMessageSnapshot>({
      {R"(["m","assistant","t",1,"mr","j","p","completed"])",
       "invalid length 8, expected struct AssistantMessageSnapshot with 9 elements", "."},
      {message_with(R"("state":"done")"), "unknown variant `done`, expected one of `active`, `completed`, `failed`",
       "state"},
      {message_with(R"("x":1)"),
       "unknown field `x`, expected one of `message_id`, `role`, `created_at`, `body_bytes`, `revision`, `job_id`, "
       "`report_id`, `state`, `error`",
       "x"},
  });
  test_support::expect_refusals<AssistantMessagePage>({
      {std::string("[") + kChatArray + ",[]]", "invalid length 2, expected struct AssistantMessagePage with 3 elements",
       "."},
      {std::string(R"({"chat":)") + kChatArray + R"(,"items":[],"x":1})",
       "unknown field `x`, expected one of `chat`, `items`, `next_cursor`", "x"},
      {std::string(R"({"chat":)") + kChatArray + R"(,"items":[)" + kMessageArray + "," +
           R"({"message_id":"m","role":"user","created_at":"t","body_bytes":-1,"revision":"mr"})" + "," + kMessageArray + "]}",
       "invalid value: integer `-1`, expected usize", "items[1].body_bytes"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
