#include "application_api_types/references/reference_records.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ReferenceRecords, OccurrencesRoundTripWithTagsFirst) {
  const ReferenceOccurrence in_memo{
      MemoReferenceOwner{"m", TextLayer::Processed}, "r", "[[memo:x|see]]", MemoReferenceTarget{"x"}, 4, 14};
  test_support::expect_round_trip(in_memo);
  test_support::expect_round_trip(ReferenceOccurrence{AgentReferenceOwner{"rep", "m"}, "r2",
                                                      "[[reminder:p@2024-01-02]]",
                                                      ReminderReferenceTarget{"p", "2024-01-02"}, 0, 25});
  const json::Json written = json::to_value(in_memo);
  EXPECT_EQ(written["owner"].begin().key(), "kind");
  EXPECT_EQ(written["owner"], (json::Json{{"kind", "memo"}, {"memo_id", "m"}, {"text_layer", "processed"}}));
  EXPECT_EQ(written["target"], (json::Json{{"kind", "memo"}, {"memo_id", "x"}}));
  test_support::expect_names_round_trip<ReferenceDirection>();

  // The owner is open: a member it does not know is passed over.
  EXPECT_EQ(test_support::decode_case<ReferenceOwner>(R"({"kind":"agent","report_id":"r","memo_id":"m","x":1})"),
            (ReferenceOwner{AgentReferenceOwner{"r", "m"}}));
}

TEST(ReferenceRecords, Refusals) {
  test_support::expect_refusals<ReferenceOwner>({
      {R"({"memo_id":"m","text_layer":"source"})", "missing field `kind`", "."},
      {R"({"kind":"report","report_id":"r","memo_id":"m"})", "unknown variant `report`, expected `memo` or `agent`",
       "kind"},
      {R"({"kind":"agent","report_id":"r"})", "missing field `memo_id`", "."},
      {R"({"kind":"memo","memo_id":"m"})", "missing field `text_layer`", "."},
  });
  test_support::expect_refusals<ReferenceDirection>({
      {R"("Outgoing")", "unknown variant `Outgoing`, expected `outgoing` or `incoming`", "."},
      {"null", "invalid type: null, expected string or map", "."},
  });
  const std::string owner = R"("owner":{"kind":"memo","memo_id":"m","text_layer":"source"},"revision":"r")";
  test_support::expect_refusals<ReferenceOccurrence>({
      {"{" + owner + R"(,"reference":"[[memo:x]]","target":{"kind":"memo","memo_id":"x","report_id":"y"},)" +
           R"("offset":0,"length":12})",
       "unknown field `report_id`, expected `memo_id`", "target"},
      {"{" + owner + R"(,"reference":"[[reminder:p]]","target":{"kind":"reminder","plan_id":"p"},)" +
           R"("offset":0,"length":14})",
       "missing field `instance_date`", "target"},
      {"{" + owner + R"(,"reference":"[[memo:x]]","target":{"kind":"memo","memo_id":"x"},"offset":-1,"length":12})",
       "invalid value: integer `-1`, expected usize", "offset"},
      {"{" + owner + R"(,"reference":"[[memo:x]]","target":{"kind":"memo","memo_id":"x"},"offset":0})",
       "missing field `length`", "."},
  });
}

TEST(ReferenceRecords, Schemas) {
  const json::Json occurrence = json::root_schema<ReferenceOccurrence>();
  EXPECT_FALSE(occurrence.contains("additionalProperties"));
  EXPECT_EQ(occurrence["required"],
            json::Json::array({"owner", "revision", "reference", "target", "offset", "length"}));
  EXPECT_EQ(occurrence["properties"]["owner"], (json::Json{{"$ref", "#/$defs/ReferenceOwner"}}));
  EXPECT_EQ(occurrence["properties"]["target"], (json::Json{{"$ref", "#/$defs/ReferenceTarget"}}));
  EXPECT_EQ(occurrence["properties"]["length"], (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}}));

  const json::Json& owners = occurrence["$defs"]["ReferenceOwner"]["oneOf"];
  ASSERT_EQ(owners.size(), 2u);
  EXPECT_EQ(owners[0]["required"], json::Json::array({"kind", "memo_id", "text_layer"}));
  EXPECT_EQ(owners[0]["properties"]["text_layer"], (json::Json{{"$ref", "#/$defs/TextLayer"}}));
  EXPECT_EQ(owners[1]["required"], json::Json::array({"kind", "report_id", "memo_id"}));
  EXPECT_FALSE(owners[1].contains("additionalProperties"));
  EXPECT_EQ(occurrence["$defs"]["ReferenceTarget"]["oneOf"][2]["additionalProperties"], false);
  EXPECT_EQ(json::root_schema<ReferenceDirection>()["enum"], json::Json::array({"outgoing", "incoming"}));
}

}  // namespace
}  // namespace quillet::application_api_types
