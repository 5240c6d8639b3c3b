#include "application_api_types/notifications/notifications.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

TEST(NotificationRecords, RoundTripsAndWrittenForms) {
  const NotificationSnapshot reminder{"n",  "r", NotificationKind::Reminder, "m", "p",     "rep", "2024-01-02", "c",
                                      true, "T", Lifecycle::Draft,           "s", "failed"};
  test_support::expect_round_trip(reminder);
  test_support::expect_round_trip(NotificationPage{{reminder}, "next"});
  test_support::expect_round_trip(NotificationMutationResult{"o", {"n"}, {"m"}, "committed"});
  test_support::expect_names_round_trip<NotificationKind>();
  NotificationSnapshot memo;
  memo.kind = NotificationKind::Memo;
  const json::Json written = json::to_value(memo);
  for (const char* key : {"plan_id", "report_id", "instance_date", "error_message"}) {
    EXPECT_TRUE(written.contains(key) && written[key].is_null()) << key;
  }
  EXPECT_EQ(written.size(), 13u);
  EXPECT_TRUE(json::to_value(NotificationPage{})["next_cursor"].is_null());
}

TEST(NotificationRequests, GetAndList) {
  expect_normaliser_cases(
      &normalise_request<NotificationGetRequest>,
      {
          {R"({"notification_id":"n"})", R"({"expected_revision":null,"notification_id":"n"})"},
          {R"({"notification_id":"n","expected_revision":null})",
           R"({"expected_revision":null,"notification_id":"n"})"},
          {R"(["n","r"])", R"({"expected_revision":"r","notification_id":"n"})"},
          {R"(["n"])", nullptr, "invalid length 1, expected struct NotificationGetRequest with 2 elements"},
          {R"({"notification_id":"n","memo_id":"m"})", nullptr,
           "unknown field `memo_id`, expected `notification_id` or `expected_revision`", "memo_id"},
          {"true", nullptr, "invalid type: boolean `true`, expected struct NotificationGetRequest"},
      });
  constexpr const char* kEmpty = R"({"cursor":null,"kind":null,"limit":null,"memo_id":null,"unread_only":false})";
  expect_normaliser_cases(
      &normalise_request<NotificationListRequest>,
      {
          {"{}", kEmpty},
          {R"({"kind":null,"memo_id":null,"limit":null,"cursor":null})", kEmpty},
          {R"({"kind":"memo"})", R"({"cursor":null,"kind":"memo","limit":null,"memo_id":null,"unread_only":false})"},
          {R"({"kind":{"memo":null}})",
           R"({"cursor":null,"kind":"memo","limit":null,"memo_id":null,"unread_only":false})"},
          // The inbox, not the decoder, bounds the page size.
          {R"({"limit":0})", R"({"cursor":null,"kind":null,"limit":0,"memo_id":null,"unread_only":false})"},
          {R"({"limit":500,"unread_only":true})",
           R"({"cursor":null,"kind":null,"limit":500,"memo_id":null,"unread_only":true})"},
          {R"({"unread_only":null})", nullptr, "invalid type: null, expected a boolean", "unread_only"},
          {R"({"kind":"Memo"})", nullptr,
           "unknown variant `Memo`, expected one of `memo`, `draft`, `reminder`, `agent`", "kind"},
          {R"({"kind":{"memo":1}})", nullptr, "invalid type: integer `1`, expected unit", "kind.memo"},
          {R"({"kind":{"memo":null,"draft":null}})", nullptr, "invalid value: map, expected map with a single key",
           "kind"},
          {R"({"kind":1})", nullptr, "invalid type: integer `1`, expected string or map", "kind"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":2.5})", nullptr, "invalid type: floating point `2.5`, expected usize", "limit"},
          {R"({"page":1})", nullptr,
           "unknown field `page`, expected one of `kind`, `memo_id`, `unread_only`, `limit`, `cursor`", "page"},
          {"[null,null,false,null]", nullptr,
           "invalid length 4, expected struct NotificationListRequest with 5 elements"},
      });
}

TEST(NotificationRequests, BatchWrites) {
  expect_normaliser_cases(
      &normalise_request<NotificationMutationRequest>,
      {
          // An empty batch passes; the inbox refuses it.
          {R"({"items":[],"idempotency_key":"k"})", R"({"idempotency_key":"k","items":[]})"},
          {R"({"items":[["n","r"],{"notification_id":"n","expected_revision":"r"}],"idempotency_key":""})",
           R"({"idempotency_key":"","items":[{"expected_revision":"r","notification_id":"n"},)"
           R"({"expected_revision":"r","notification_id":"n"}]})"},
          {R"({"items":[["n","r"],{"notification_id":"n"}],"idempotency_key":"k"})", nullptr,
           "missing field `expected_revision`", "items[1]"},
          {R"({"items":[["n","r"]]})", nullptr, "missing field `idempotency_key`"},
          {R"({"items":{},"idempotency_key":"k"})", nullptr, "invalid type: map, expected a sequence", "items"},
          {R"({"items":["n"],"idempotency_key":"k"})", nullptr,
           "invalid type: string \"n\", expected struct NotificationPrecondition", "items[0]"},
          {R"({"items":[["n"]],"idempotency_key":"k"})", nullptr,
           "invalid length 1, expected struct NotificationPrecondition with 2 elements", "items[0]"},
      });
}

TEST(NotificationSchemas, Shapes) {
  const json::Json snapshot = json::root_schema<NotificationSnapshot>();
  EXPECT_EQ(snapshot["required"],
            *json::parse(R"(["notification_id","revision","kind","memo_id","created_at","unread","title",)"
                         R"("lifecycle","source"])"));
  EXPECT_EQ(snapshot["$defs"]["NotificationKind"],
            *json::parse(R"({"type":"string","enum":["memo","draft","reminder","agent"]})"));
  EXPECT_EQ(snapshot["$defs"]["Lifecycle"], *json::parse(R"({"type":"string","enum":["draft","saved"]})"));
  const json::Json list = json::root_schema<NotificationListRequest>();
  EXPECT_FALSE(list.contains("required"));
  EXPECT_EQ(list["properties"]["unread_only"], *json::parse(R"({"type":"boolean","default":false})"));
  EXPECT_EQ(list["properties"]["limit"], *json::parse(R"({"type":["integer","null"],"format":"uint","minimum":0})"));
  EXPECT_EQ(json::root_schema<NotificationMutationResult>()["required"].size(), 4u);
  EXPECT_EQ(json::root_schema<NotificationPage>()["required"], *json::parse(R"(["items"])"));
  EXPECT_EQ(json::root_schema<NotificationMutationRequest>()["properties"]["items"]["items"]["$ref"],
            "#/$defs/NotificationPrecondition");
}

}  // namespace
}  // namespace quillet::application_api_types
