#include "documents/projection/notifications.h"

#include <chrono>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/write.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

const core::UtcInstant kNotificationNow = core::parse_rfc3339("2025-03-10T12:00:00Z").value();

json notification(json members) {
  json entry = {{"id", "n"}, {"memo_id", "m1"}, {"created_at", "2025-03-10T00:00:00Z"}};
  for (auto& [name, value] : members.items()) entry[name] = value;
  return entry;
}

core::Result<json> normalize_at_now(std::vector<json> entries) {
  return normalize_document_notifications(entries, "m1", kNotificationNow);
}

TEST(Notifications, ReminderIdentity) {
  EXPECT_EQ(reminder_notification_id("p1", "2025-03-04"), R"(reminder-panel:["p1","2025-03-04"])");
  EXPECT_EQ(reminder_notification_id("p1", std::nullopt), R"(reminder-panel:["p1",""])");
  EXPECT_EQ(reminder_notification_id("p\"1", " d "), R"(reminder-panel:["p\"1","d"])");
}

TEST(Notifications, CanonicalIdentities) {
  struct Case {
    const char* name;
    json entry;
    std::string id;
    json instance_date;
  };
  const Case cases[] = {
      {"agent report", notification({{"id", "x"}, {"report_id", "r1"}, {"plan_id", "p"}}), "agent-panel:r1", nullptr},
      {"failure", notification({{"id", "x"}, {"failed_at", "2025-03-10T01:00:00Z"}}), "x", nullptr},
      {"reminder", notification({{"plan_id", "p1"}, {"instance_date", " 2025-03-04 "}}),
       R"(reminder-panel:["p1","2025-03-04"])", "2025-03-04"},
      {"reminder blank date", notification({{"plan_id", "p1"}, {"instance_date", "  "}}), R"(reminder-panel:["p1",""])",
       nullptr},
      {"failure near memo-panel", notification({{"id", "memo-pane"}, {"failed_at", "2025-03-10T01:00:00Z"}}),
       "memo-pane", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = normalize_at_now({c.entry});
    ASSERT_TRUE(result.has_value()) << result.error().full_text();
    ASSERT_EQ(result->size(), 1u);
    EXPECT_EQ((*result)[0]["id"], c.id);
    EXPECT_EQ((*result)[0]["instance_date"], c.instance_date);
  }
  // Every member is written, null where absent, with further members kept.
  EXPECT_EQ(core::json::write_compact(normalize_at_now({notification({{"plan_id", "p"}, {"extra", {1}}})}).value()),
            R"([{"created_at":"2025-03-10T00:00:00Z","dismissed_at":null,"error_message":null,"extra":[1],)"
            R"("failed_at":null,"id":"reminder-panel:[\"p\",\"\"]","instance_date":null,"memo_id":"m1",)"
            R"("plan_id":"p","report_id":null,"viewed_at":null}])");
}

TEST(Notifications, Refusals) {
  struct Case {
    const char* name;
    json entry;
    std::string error;  // empty: the reader's or parser's own message
  };
  const Case cases[] = {
      {"another memo", notification({{"memo_id", "m2"}, {"plan_id", "p"}}), "Invalid notification owner or kind"},
      {"memo-level", notification({{"id", "memo-panel:"}, {"plan_id", "p"}}), "Invalid notification owner or kind"},
      {"empty identity of an agent entry", notification({{"id", ""}, {"report_id", "r"}}),
       "Missing notification identity"},
      {"no plan", notification(json::object()), "Reminder has no plan"},
      {"not an object", json::array(), ""},
      {"number as plan", notification({{"plan_id", 5}}), ""},
      {"missing created_at", json{{"id", "n"}, {"memo_id", "m1"}, {"plan_id", "p"}}, ""},
      {"bad created_at", notification({{"created_at", "yesterday"}, {"plan_id", "p"}}), ""},
      {"bad viewed_at", notification({{"viewed_at", "soon"}, {"plan_id", "p"}}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = normalize_at_now({notification({{"plan_id", "ok"}}), c.entry});
    ASSERT_FALSE(result.has_value());
    if (!c.error.empty()) {
      EXPECT_EQ(result.error().full_text(), c.error);
    }
  }
}

TEST(Notifications, OldEntriesAreLeftOut) {
  const json kept = notification({{"plan_id", "a"}, {"created_at", "2025-03-07T12:00:00Z"}});
  const json old = notification({{"plan_id", "b"}, {"created_at", "2025-03-07T11:59:59Z"}, {"viewed_at", "bad"}});
  const json result = normalize_at_now({old, kept}).value();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0]["plan_id"], "a");
  EXPECT_EQ(normalize_at_now({old}).value(), json::array());
  EXPECT_EQ(normalize_at_now({}).value(), json::array());
}

TEST(Notifications, EntriesOfOneIdentityMerge) {
  const json earlier = notification({{"report_id", "r1"},
                                     {"created_at", "2025-03-10T01:00:00Z"},
                                     {"viewed_at", "2025-03-10T05:00:00Z"},
                                     {"error_message", "old"},
                                     {"a", 1},
                                     {"b", 1}});
  const json later = notification({{"report_id", "r1"},
                                   {"created_at", "2025-03-10T02:00:00+00:00"},
                                   {"viewed_at", "2025-03-10T04:00:00Z"},
                                   {"dismissed_at", "2025-03-10T06:00:00Z"},
                                   {"error_message", "new"},
                                   {"b", 2}});
  for (const auto& order : {std::vector<json>{earlier, later}, std::vector<json>{later, earlier}}) {
    const json result = normalize_at_now(order).value();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]["created_at"], "2025-03-10T02:00:00+00:00");
    EXPECT_EQ(result[0]["viewed_at"], "2025-03-10T05:00:00Z");
    EXPECT_EQ(result[0]["dismissed_at"], "2025-03-10T06:00:00Z");
    EXPECT_EQ(result[0]["error_message"], "new");
    EXPECT_EQ(result[0]["a"], 1);
    EXPECT_EQ(result[0]["b"], 2);
  }
  json other_date = later;
  other_date["instance_date"] = "2025-03-11";
  EXPECT_EQ(normalize_at_now({earlier, other_date}).error().full_text(), "Notification identity changed");

  // Output in identity order, whatever the input order.
  const json result = normalize_at_now({notification({{"plan_id", "p"}}), notification({{"report_id", "r"}})}).value();
  EXPECT_EQ(result[0]["id"], "agent-panel:r");
  EXPECT_EQ(result[1]["id"], R"(reminder-panel:["p",""])");
}

TEST(Notifications, LaterTimestamp) {
  using Text = std::optional<std::string>;
  EXPECT_EQ(later_timestamp(std::nullopt, std::nullopt).value(), std::nullopt);
  EXPECT_EQ(later_timestamp(Text("bad"), std::nullopt).value(), Text("bad"));
  EXPECT_EQ(later_timestamp(Text("2025-01-01T01:00:00+01:00"), Text("2025-01-01T00:00:00Z")).value(),
            Text("2025-01-01T01:00:00+01:00"));
  EXPECT_EQ(later_timestamp(Text("2025-01-01T00:00:00Z"), Text("2025-01-01T00:00:01Z")).value(),
            Text("2025-01-01T00:00:01Z"));
  EXPECT_FALSE(later_timestamp(Text("x"), Text("2025-01-01T00:00:00Z")).has_value());
}

}  // namespace
}  // namespace quillet::documents
