#include "application_api_types/help/help_contracts.h"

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

TEST(HelpContracts, SearchRequest) {
  expect_normaliser_cases(
      &normalise_request<HelpSearchRequest>,
      {
          {"{}", R"({"cursor":null,"limit":5,"query":null,"topic":null})"},
          {R"(["hotkeys",null,3,null])", R"({"cursor":null,"limit":3,"query":"hotkeys","topic":null})"},
          {R"({"cursor":null})", R"({"cursor":null,"limit":5,"query":null,"topic":null})"},
          {R"({"query":"hotkeys","page":2})", nullptr,
           "unknown field `page`, expected one of `query`, `topic`, `limit`, `cursor`", "page"},
          {R"({"limit":null})", nullptr, "invalid type: null, expected usize", "limit"},
          {R"(["hotkeys"])", nullptr, "invalid length 1, expected struct HelpSearchRequest with 4 elements"},
      });
}

TEST(HelpContracts, ReadRequest) {
  expect_normaliser_cases(
      &normalise_request<HelpReadRequest>,
      {
          {R"({"section_id":"S"})", R"({"expected_revision":null,"length":null,"offset":0,"section_id":"S"})"},
          {R"(["S","r",10,2048])", R"({"expected_revision":"r","length":2048,"offset":10,"section_id":"S"})"},
          {"{}", nullptr, "missing field `section_id`"},
          {R"({"section_id":null})", nullptr, "invalid type: null, expected a string", "section_id"},
          {R"({"section_id":"S","offset":null})", nullptr, "invalid type: null, expected usize", "offset"},
          {R"(["S"])", nullptr, "invalid length 1, expected struct HelpReadRequest with 4 elements"},
          {R"("S")", nullptr, R"(invalid type: string "S", expected struct HelpReadRequest)"},
      });
}

TEST(HelpContracts, DescriptorsAndSchemas) {
  const std::vector<OperationDescriptor> ops = build_help_operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].id, "help.search");
  EXPECT_EQ(ops[1].id, "help.read");
  EXPECT_EQ(ops[0].description.size(), 409u);
  EXPECT_EQ(ops[1].description.size(), 569u);
  for (const OperationDescriptor& d : ops) {
    SCOPED_TRACE(d.id);
    EXPECT_EQ(d.target, "help");
    EXPECT_EQ(d.cli_command, "qlt call " + d.id + " --input REQUEST.json");
    EXPECT_EQ(d.result_resource_kind, std::nullopt);
    EXPECT_EQ(d.memo_citation_effect, MemoCitationEffect::None);
    EXPECT_TRUE(d.preconditions.empty());
    EXPECT_FALSE(d.requires_revision);
    EXPECT_EQ(d.guidance.domain, "help");
  }
  EXPECT_EQ(ops[0].result_kind, ResultKind::HelpSearch);
  EXPECT_EQ(ops[1].result_kind, ResultKind::HelpRead);

  const json::Json& search_in = ops[0].input_schema;
  EXPECT_FALSE(search_in.contains("required"));
  EXPECT_FALSE(search_in.contains("$defs"));
  EXPECT_EQ(search_in["properties"]["limit"]["default"], 5);
  EXPECT_EQ(search_in["properties"]["query"], json::Json({{"type", {"string", "null"}}}));

  const json::Json& search_out = ops[0].output_schema;
  EXPECT_EQ(search_out["required"], json::Json::array({"revision", "items"}));
  EXPECT_EQ(search_out["$defs"].size(), 2u);
  EXPECT_EQ(search_out["$defs"]["HelpSearchHit"]["required"], json::Json::array({"section", "excerpt"}));
  EXPECT_EQ(search_out["$defs"]["HelpSectionSummary"]["required"].size(), 7u);

  const json::Json& read_in = ops[1].input_schema;
  EXPECT_EQ(read_in["required"], json::Json::array({"section_id"}));
  EXPECT_EQ(read_in["properties"]["offset"]["default"], 0);
  EXPECT_FALSE(read_in["properties"]["length"].contains("default"));

  const json::Json& read_out = ops[1].output_schema;
  EXPECT_EQ(read_out["required"], json::Json::array({"section", "markdown", "offset", "byte_count", "complete",
                                                     "related_topics", "illustrations"}));
  EXPECT_EQ(read_out["$defs"].size(), 2u);
  EXPECT_EQ(read_out["$defs"]["HelpIllustration"]["required"], json::Json::array({"src", "alt", "caption"}));
  for (const json::Json* root : {&search_in, &search_out, &read_in, &read_out}) {
    EXPECT_EQ((*root)["type"], "object");
    EXPECT_EQ((*root)["additionalProperties"], false);
  }
}

TEST(HelpContracts, ResultsWriteEveryField) {
  const HelpSectionSummary section{"id", "topic", "Topic", "Heading", "Help / Topic / Heading", "[[help:id]]", "r1"};
  const HelpReadResult read{section, "text", 0, 4, true, std::nullopt, {}, {}};
  const json::Json written = json::to_value(read);
  EXPECT_TRUE(written.contains("next_offset"));
  EXPECT_TRUE(written["next_offset"].is_null());
  test_support::expect_round_trip(read);
  test_support::expect_round_trip(HelpReadResult{section, "t", 2, 9, false, 5, {"a"}, {{"img", "alt", "cap"}}});
  test_support::expect_round_trip(HelpSearchPage{"rev", {{section, "excerpt"}}, "next"});
  test_support::expect_round_trip(HelpSearchRequest{"q", "t", 7, "c"});
  test_support::expect_round_trip(HelpReadRequest{"s", "r", 3, 10});
}

}  // namespace
}  // namespace quillet::application_api_types
