#include "application_api_types/conflicts/conflicts.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/normaliser_cases.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using test_support::expect_normaliser_cases;

ConflictVariant sample_variant() {
  return ConflictVariant{true, "v", ConflictVariantSource::Agent, "Your version", "7", true, true, true, 5, "bd", 9,
                         "md", 2};
}

ConflictSnapshot sample_snapshot() {
  return ConflictSnapshot{"c",
                          "r",
                          ConflictSource::Editing,
                          ConflictKind::ChangedCopies,
                          ConflictOwner{ConflictDocumentKind::Report, "rep"},
                          "Title",
                          true,
                          {ConflictChoiceKind::Later, ConflictChoiceKind::Merge},
                          {sample_variant()},
                          "b",
                          true,
                          {ConflictDeletionGroup{"d", {"o1", "o2"}}}};
}

TEST(ConflictRecords, RoundTrips) {
  test_support::expect_round_trip(sample_variant());
  test_support::expect_round_trip(sample_snapshot());
  test_support::expect_round_trip(ConflictAttachment{"a", "n", "image/png", true, 3, "s"});
  test_support::expect_round_trip(ConflictListRequest{ConflictSource::Sync, ConflictOwner{}, 7, "c"});
  test_support::expect_round_trip(ConflictText{"c", "r", "v", "1", ConflictContentPart::Metadata, "t", "d", 1, 2, 3});
  test_support::expect_names_round_trip<ConflictDocumentKind>();
  test_support::expect_names_round_trip<ConflictKind>();
  test_support::expect_names_round_trip<ConflictVariantSource>();
  test_support::expect_names_round_trip<ConflictSource>();
  test_support::expect_names_round_trip<ConflictContentPart>();
}

TEST(ConflictRecords, WrittenForms) {
  ConflictVariant present = sample_variant();
  present.missing = false;
  present.metadata_bytes.reset();
  present.metadata_digest.reset();
  const json::Json written = json::to_value(present);
  EXPECT_FALSE(written.contains("missing"));
  EXPECT_TRUE(written["metadata_bytes"].is_null());
  EXPECT_TRUE(written["metadata_digest"].is_null());
  EXPECT_EQ(json::to_value(sample_variant())["missing"], true);
  // A variant read without `missing` is present.
  json::Json without = written;
  EXPECT_FALSE(json::decode_value<ConflictVariant>(without)->missing);

  const json::Json empty = json::to_value(ConflictSnapshot{});
  EXPECT_TRUE(empty["base_variant_id"].is_null());
  EXPECT_EQ(empty["available_choices"], json::Json::array());
  EXPECT_EQ(empty["variants"], json::Json::array());
  EXPECT_EQ(empty["related_deletions"], json::Json::array());
  json::Json no_base = empty;
  no_base.erase("base_variant_id");
  EXPECT_EQ(json::decode_value<ConflictSnapshot>(no_base)->base_variant_id, std::nullopt);

  const json::Json attachment = json::to_value(ConflictAttachment{"a", "n", "m", false, std::nullopt, std::nullopt});
  EXPECT_TRUE(attachment["byte_count"].is_null());
  EXPECT_TRUE(attachment["sha256"].is_null());

  const json::Json text = json::to_value(ConflictText{});
  EXPECT_TRUE(text.contains("next_offset") && text["next_offset"].is_null());
  EXPECT_TRUE(json::to_value(ConflictPage{})["next_cursor"].is_null());
  EXPECT_TRUE(json::to_value(ConflictAttachmentPage{})["next_cursor"].is_null());
}

TEST(ConflictRecords, Refusals) {
  json::Json extra = json::to_value(sample_snapshot());
  extra["note"] = 1;
  test_support::expect_refusals<ConflictSnapshot>({
      {extra.dump(),
       "unknown field `note`, expected one of `conflict_id`, `revision`, `source`, `kind`, `owner`, `title`, "
       "`local_available`, `available_choices`, `variants`, `base_variant_id`, `automatic_merge_available`, "
       "`related_deletions`",
       "note"},
      {"[]", "invalid length 0, expected struct ConflictSnapshot with 12 elements", "."},
  });
  test_support::expect_refusals<ConflictVariant>({
      {"[]", "invalid length 1, expected struct ConflictVariant with 13 elements", "."},
  });
  test_support::expect_refusals<ConflictOwner>({
      {R"(["memo"])", "invalid length 1, expected struct ConflictOwner with 2 elements", "."},
      {R"(["memo","m",1])", "invalid length 3, expected fewer elements in array", "."},
      {"5", "invalid type: integer `5`, expected struct ConflictOwner", "."},
      {R"({"kind":"memo"})", "missing field `resource_id`", "."},
  });
  test_support::expect_refusals<ConflictDeletionGroup>({
      {R"(["d"])", "invalid length 1, expected struct ConflictDeletionGroup with 2 elements", "."},
  });
}

TEST(ConflictRequests, ListRequest) {
  expect_normaliser_cases(
      &normalise_request<ConflictListRequest>,
      {
          {"{}", R"({"cursor":null,"limit":50,"owner":null,"source":null})"},
          // The decoder leaves page bounds to the operation.
          {R"({"limit":0})", R"({"cursor":null,"limit":0,"owner":null,"source":null})"},
          {R"({"limit":100000})", R"({"cursor":null,"limit":100000,"owner":null,"source":null})"},
          {R"({"source":"editing"})", R"({"cursor":null,"limit":50,"owner":null,"source":"editing"})"},
          {R"({"source":{"editing":null},"owner":null})",
           R"({"cursor":null,"limit":50,"owner":null,"source":"editing"})"},
          {R"({"source":null})", R"({"cursor":null,"limit":50,"owner":null,"source":null})"},
          {R"({"owner":{"kind":"memo","resource_id":"m"}})",
           R"({"cursor":null,"limit":50,"owner":{"kind":"memo","resource_id":"m"},"source":null})"},
          {R"({"owner":["memo","m"]})",
           R"({"cursor":null,"limit":50,"owner":{"kind":"memo","resource_id":"m"},"source":null})"},
          {"[null,null,20,null]", R"({"cursor":null,"limit":20,"owner":null,"source":null})"},
          {R"({"source":"Editing"})", nullptr,
           "unknown variant `Editing`, expected one of `previous`, `sync`, `editing`", "source"},
          {R"({"source":{}})", nullptr, "invalid value: map, expected map with a single key", "source"},
          {R"({"source":3})", nullptr, "invalid type: integer `3`, expected string or map", "source"},
          {R"({"source":{"sync":true}})", nullptr, "invalid type: boolean `true`, expected unit", "source.sync"},
          {R"({"owner":{"kind":"memo"}})", nullptr, "missing field `resource_id`", "owner"},
          {R"({"owner":{"kind":"memo","resource_id":"m","x":1}})", nullptr,
           "unknown field `x`, expected `kind` or `resource_id`", "owner.x"},
          {R"({"owner":["memo"]})", nullptr, "invalid length 1, expected struct ConflictOwner with 2 elements",
           "owner"},
          {R"({"owner":{"kind":"Memo","resource_id":"m"}})", nullptr,
           "unknown variant `Memo`, expected one of `memo`, `folder`, `tag`, `category`, `report`", "owner.kind"},
          {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"({"limit":-1})", nullptr, "invalid value: integer `-1`, expected usize", "limit"},
          {R"({"limit":2.0})", nullptr, "invalid type: floating point `2.0`, expected usize", "limit"},
          // Members are met in key order: "limit" before the unknown "zzz".
          {R"({"zzz":1,"limit":"5"})", nullptr, "invalid type: string \"5\", expected usize", "limit"},
          {R"({"foo":1})", nullptr, "unknown field `foo`, expected one of `source`, `owner`, `limit`, `cursor`", "foo"},
          {"[null,null]", nullptr, "invalid length 3, expected struct ConflictListRequest with 4 elements"},
          {"[null,null,1,null,1]", nullptr, "invalid length 5, expected fewer elements in array"},
          {R"("x")", nullptr, "invalid type: string \"x\", expected struct ConflictListRequest"},
      });
}

TEST(ConflictRequests, ArgumentTextsAreCutAt256Characters) {
  const std::string key(300, 'k');
  json::Json request = json::Json::object();
  request[key] = 1;
  const auto refused = normalise_request<ConflictListRequest>(request);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"].get<std::string>().size(), 256u);
  EXPECT_EQ(refused.error().details["argument_path"], key.substr(0, 256));
}

TEST(ConflictRequests, GetAndReadRequests) {
  expect_normaliser_cases(
      &normalise_request<ConflictGetRequest>,
      {
          {R"({"conflict_id":"c"})", R"({"conflict_id":"c","expected_revision":null})"},
          {R"({"conflict_id":""})", R"({"conflict_id":"","expected_revision":null})"},
          {"null", nullptr, "invalid type: null, expected struct ConflictGetRequest"},
          {R"({"expected_revision":"r"})", nullptr, "missing field `conflict_id`"},
          {R"(["c"])", nullptr, "invalid length 1, expected struct ConflictGetRequest with 2 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<ConflictReadRequest>,
      {
          {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","length":null})",
           R"({"conflict_id":"c","expected_revision":"r","length":null,"offset":0,"part":"markdown",)"
           R"("variant_id":"v"})"},
          {R"(["c","r","v",{"metadata":null},3,4])",
           R"({"conflict_id":"c","expected_revision":"r","length":4,"offset":3,"part":"metadata","variant_id":"v"})"},
          {R"({"conflict_id":"c","variant_id":"v","part":"markdown"})", nullptr, "missing field `expected_revision`"},
          {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"body"})", nullptr,
           "unknown variant `body`, expected `markdown` or `metadata`", "part"},
          {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"Markdown"})", nullptr,
           "unknown variant `Markdown`, expected `markdown` or `metadata`", "part"},
          {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","offset":null})", nullptr,
           "invalid type: null, expected usize", "offset"},
          {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","page":1})", nullptr,
           "unknown field `page`, expected one of `conflict_id`, `expected_revision`, `variant_id`, `part`, "
           "`offset`, `length`",
           "page"},
          // The defaulted offset is passed over only at the array's end; the optional length still needs its place.
          {R"(["c","r","v","markdown"])", nullptr,
           "invalid length 5, expected struct ConflictReadRequest with 6 elements"},
      });
}

TEST(ConflictRequests, AttachmentRequests) {
  expect_normaliser_cases(
      &normalise_request<ConflictAttachmentListRequest>,
      {
          {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v"})",
           R"({"conflict_id":"c","cursor":null,"expected_revision":"r","limit":50,"variant_id":"v"})"},
          {R"({"conflict_id":"c","variant_id":"v"})", nullptr, "missing field `expected_revision`"},
          {R"(["c","r","v"])", nullptr,
           "invalid length 4, expected struct ConflictAttachmentListRequest with 5 elements"},
      });
  expect_normaliser_cases(
      &normalise_request<ConflictAssetReadRequest>,
      {
          {R"(["c","r","v","a",0,null])",
           R"({"attachment_id":"a","conflict_id":"c","expected_revision":"r","length":null,"offset":0,)"
           R"("variant_id":"v"})"},
          {R"(["c","r","v","a",0])", nullptr,
           "invalid length 5, expected struct ConflictAssetReadRequest with 6 elements"},
          {R"(["c","r","v","a",null,null])", nullptr, "invalid type: null, expected usize", "[4]"},
      });
}

TEST(ConflictSchemas, Definitions) {
  const json::Json get = json::root_schema<ConflictSnapshot>();
  const json::Json& defs = get["$defs"];
  EXPECT_EQ(defs.size(), 8u);
  for (const char* name : {"ConflictSource", "ConflictKind", "ConflictOwner", "ConflictDocumentKind",
                           "ConflictChoiceKind", "ConflictVariant", "ConflictVariantSource", "ConflictDeletionGroup"}) {
    EXPECT_TRUE(defs.contains(name)) << name;
  }
  EXPECT_EQ(get["required"].size(), 11u);
  EXPECT_EQ(get["properties"]["base_variant_id"]["type"], (json::Json{"string", "null"}));
  EXPECT_EQ(defs["ConflictSource"], *json::parse(R"({"type":"string","enum":["previous","sync","editing"]})"));
  const json::Json& variant = defs["ConflictVariant"];
  EXPECT_EQ(variant["required"],
            *json::parse(R"(["variant_id","source","label","version","verified","truncated","mergeable",)"
                         R"("body_bytes","body_digest","attachment_count"])"));
  EXPECT_EQ(
      variant["properties"]["missing"],
      *json::parse(R"({"type":"boolean",)"
                   R"("description":"An observed absent provider copy; it has no text, metadata or attachments."})"));
  EXPECT_EQ(variant["properties"]["metadata_bytes"],
            *json::parse(R"({"type":["integer","null"],"format":"uint","minimum":0})"));
  EXPECT_EQ(variant["additionalProperties"], false);

  const json::Json page = json::root_schema<ConflictAttachmentPage>();
  const json::Json& attachment = page["$defs"]["ConflictAttachment"];
  EXPECT_EQ(attachment["required"], *json::parse(R"(["attachment_id","name","mime_type","available"])"));
  EXPECT_EQ(attachment["properties"]["byte_count"]["format"], "uint64");

  const json::Json list = json::root_schema<ConflictListRequest>();
  EXPECT_FALSE(list.contains("required"));
  EXPECT_EQ(list["properties"]["limit"]["default"], 50);
  EXPECT_EQ(list["properties"]["owner"],
            *json::parse(R"({"anyOf":[{"$ref":"#/$defs/ConflictOwner"},{"type":"null"}]})"));
  EXPECT_FALSE(list["properties"]["cursor"].contains("default"));

  const json::Json read = json::root_schema<ConflictReadRequest>();
  EXPECT_EQ(read["required"], *json::parse(R"(["conflict_id","expected_revision","variant_id","part"])"));
  EXPECT_EQ(read["properties"]["offset"]["default"], 0);
  EXPECT_EQ(json::root_schema<ConflictAssetReadResult>()["required"].size(), 9u);
}

}  // namespace
}  // namespace quillet::application_api_types
