#include "documents/review/note_notifications.h"

#include <string>

#include <gtest/gtest.h>

#include "documents/codec/checksum_encoding.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

const core::UtcInstant kNow = core::parse_rfc3339("2024-06-10T12:00:00Z").value();

Document note_with(json metadata, std::string kind = "note") {
  auto made = make_checksummed_document(kind, "m1", std::move(metadata), kind == "note" ? "text" : "");
  EXPECT_TRUE(made.has_value()) << made.error().full_text();
  return *made;
}

json plan(const char* id, json due, json recurrence = nullptr) {
  json p = {{"id", id}, {"due_date", std::move(due)}};
  if (!recurrence.is_null()) p["recurrence"] = std::move(recurrence);
  return p;
}

json reminder(const char* plan_id, const char* created, json extra = json::object()) {
  json e = {{"id", "stored-id"}, {"memo_id", "m1"}, {"plan_id", plan_id}, {"created_at", created}};
  for (auto& [k, v] : extra.items()) e[k] = v;
  return e;
}

json full(json entry) {
  for (const char* key : {"plan_id", "report_id", "instance_date", "viewed_at", "failed_at", "error_message",
                          "dismissed_at"}) {
    if (!entry.contains(key)) entry[key] = nullptr;
  }
  return entry;
}

TEST(NoteNotifications, UnchangedInputsComeBackAsTheyAre) {
  const json same = {{"notifications", json::array({json{{"bad", 1}}})}};
  const Document result = note_with(same);
  auto got = merge_note_notifications(result, note_with(same), note_with(same), kNow);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->metadata, result.metadata);
  EXPECT_EQ(got->checksum, result.checksum);

  const Document folder = note_with({{"notifications", json::array()}}, "folder");
  auto kept = merge_note_notifications(folder, note_with(json::object()), note_with(same), kNow);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->metadata, folder.metadata);
}

TEST(NoteNotifications, KeepsEntriesWhosePlanKeptItsSchedule) {
  const json result_meta = {{"plans", {plan("p1", "2024-06-11"), plan("p2", "2024-06-12"), plan("p3", nullptr),
                                       plan("p4", "2024-06-12", {{"every", "day"}})}}};
  const json side_meta = {
      {"plans", {plan("p1", "2024-06-11"), plan("p2", "2024-06-13"), plan("p3", nullptr), plan("p4", "2024-06-12")}},
      {"notifications",
       {reminder("p1", "2024-06-10T10:00:00Z"), reminder("p2", "2024-06-10T10:00:00Z"),
        reminder("p3", "2024-06-10T10:00:00Z"), reminder("p4", "2024-06-10T10:00:00Z"),
        reminder("gone", "2024-06-10T10:00:00Z"),
        {{"id", "x"}, {"memo_id", "m1"}, {"report_id", "r1"}, {"created_at", "2024-06-10T10:00:00Z"}},
        // 73 hours old: dropped; 71 hours old: kept.
        {{"id", "x"}, {"memo_id", "m1"}, {"report_id", "old"}, {"created_at", "2024-06-07T11:00:00Z"}},
        {{"id", "x"}, {"memo_id", "m1"}, {"report_id", "r2"}, {"created_at", "2024-06-07T13:00:00Z"}}}},
  };
  auto got = merge_note_notifications(note_with(result_meta), note_with(side_meta), note_with(json::object()), kNow);
  ASSERT_TRUE(got.has_value()) << got.error().full_text();
  const json expected = {
      full({{"id", "agent-panel:r1"}, {"memo_id", "m1"}, {"report_id", "r1"}, {"created_at", "2024-06-10T10:00:00Z"}}),
      full({{"id", "agent-panel:r2"}, {"memo_id", "m1"}, {"report_id", "r2"}, {"created_at", "2024-06-07T13:00:00Z"}}),
      full({{"id", "reminder-panel:[\"p1\",\"\"]"}, {"memo_id", "m1"}, {"plan_id", "p1"},
            {"created_at", "2024-06-10T10:00:00Z"}}),
  };
  EXPECT_EQ(got->metadata["notifications"], expected);
  EXPECT_EQ(got->checksum, compute_document_checksum(*got).value());
}

TEST(NoteNotifications, FoldsTheSameReminderFromBothSides) {
  const json plans = {plan("p1", "2024-06-11")};
  const json local = {{"plans", plans},
                      {"notifications",
                       {reminder("p1", "2024-06-10T09:00:00Z",
                                 {{"instance_date", " 2024-06-11 "}, {"viewed_at", "2024-06-10T11:00:00Z"},
                                  {"extra_local", 1}, {"shared", "local"}})}}};
  const json remote = {{"plans", plans},
                       {"notifications",
                        {reminder("p1", "2024-06-10T10:00:00Z",
                                  {{"instance_date", "2024-06-11"}, {"viewed_at", "2024-06-10T10:30:00Z"},
                                   {"dismissed_at", "2024-06-10T10:40:00Z"}, {"error_message", "remote"},
                                   {"shared", "remote"}})}}};
  auto got = merge_note_notifications(note_with({{"plans", plans}}), note_with(local), note_with(remote), kNow);
  ASSERT_TRUE(got.has_value()) << got.error().full_text();
  json expected = full({{"id", "reminder-panel:[\"p1\",\"2024-06-11\"]"}, {"memo_id", "m1"}, {"plan_id", "p1"},
                        {"instance_date", "2024-06-11"}, {"created_at", "2024-06-10T10:00:00Z"},
                        {"viewed_at", "2024-06-10T11:00:00Z"}, {"dismissed_at", "2024-06-10T10:40:00Z"},
                        {"error_message", "remote"}, {"shared", "remote"}, {"extra_local", 1}});
  EXPECT_EQ(got->metadata["notifications"], json::array({expected}));
}

TEST(NoteNotifications, EmptyResultsAndBlankOccurrences) {
  const json plans = {plan("p1", "2024-06-11")};
  // One side has the key, nothing survives: the result gets an empty list.
  auto emptied = merge_note_notifications(note_with({{"plans", plans}}), note_with({{"notifications", json::array()}}),
                                          note_with(json::object()), kNow);
  ASSERT_TRUE(emptied.has_value());
  EXPECT_EQ(emptied->metadata["notifications"], json::array());

  const json with_blank = {{"plans", plans},
                           {"notifications", {reminder("p1", "2024-06-10T10:00:00Z", {{"instance_date", "   "}})}}};
  auto blank = merge_note_notifications(note_with({{"plans", plans}}), note_with(with_blank), note_with(json::object()),
                                        kNow);
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->metadata["notifications"][0]["id"], "reminder-panel:[\"p1\",\"\"]");
  EXPECT_TRUE(blank->metadata["notifications"][0]["instance_date"].is_null());
}

TEST(NoteNotifications, Refusals) {
  const json plans = {plan("p1", "2024-06-11")};
  struct Case {
    const char* name;
    json entries;
    const char* message;
  };
  const Case cases[] = {
      {"another memo", {{{"id", "x"}, {"memo_id", "m2"}, {"report_id", "r"}, {"created_at", "2024-06-10T10:00:00Z"}}},
       "Invalid notification owner or kind"},
      {"memo panel",
       {{{"id", "memo-panel:x"}, {"memo_id", "m1"}, {"report_id", "r"}, {"created_at", "2024-06-10T10:00:00Z"}}},
       "Invalid notification owner or kind"},
      {"empty id", {{{"id", ""}, {"memo_id", "m1"}, {"report_id", "r"}, {"created_at", "2024-06-10T10:00:00Z"}}},
       "Missing notification identity"},
      {"missing created_at", {{{"id", "x"}, {"memo_id", "m1"}, {"report_id", "r"}}}, "missing field `created_at`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json side = {{"plans", plans}, {"notifications", c.entries}};
    auto got = merge_note_notifications(note_with({{"plans", plans}}), note_with(side), note_with(json::object()), kNow);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message(), c.message);
  }

  // An entry without plan, report or failure passes the filter only through a plan without an id.
  const json idless = {{"plans", {{{"due_date", "2024-06-11"}}}},
                       {"notifications", {{{"id", "x"}, {"memo_id", "m1"}, {"created_at", "2024-06-10T10:00:00Z"}}}}};
  auto no_plan = merge_note_notifications(note_with({{"plans", {{{"due_date", "2024-06-11"}}}}}), note_with(idless),
                                          note_with(json::object()), kNow);
  ASSERT_FALSE(no_plan.has_value());
  EXPECT_EQ(no_plan.error().message(), "Reminder has no plan");

  // Two failure notices under one identity that disagree on the occurrence are refused.
  const json mixed = {
      {"plans", plans},
      {"notifications",
       {{{"id", "fail-1"}, {"memo_id", "m1"}, {"plan_id", "p1"}, {"failed_at", "2024-06-10T10:00:00Z"},
         {"created_at", "2024-06-10T10:00:00Z"}},
        {{"id", "fail-1"}, {"memo_id", "m1"}, {"plan_id", "p1"}, {"instance_date", "d"},
         {"failed_at", "2024-06-10T10:00:00Z"}, {"created_at", "2024-06-10T10:00:00Z"}}}}};
  auto changed = merge_note_notifications(note_with({{"plans", plans}}), note_with(mixed), note_with(json::object()),
                                          kNow);
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error().message(), "Notification identity changed");

  const json bad_time = {{"plans", plans}, {"notifications", {reminder("p1", "yesterday")}}};
  EXPECT_FALSE(
      merge_note_notifications(note_with({{"plans", plans}}), note_with(bad_time), note_with(json::object()), kNow));
}

}  // namespace
}  // namespace quillet::documents
