// Every contract the catalogue publishes, with instances that must fit it and instances that must not, for the
// independent JSON Schema validator (scripts/check_published_schemas.py). The C++ side checks here that the
// fitting request instances are canonical normaliser outputs and that the others are refused by the normaliser;
// with QUILLET_SCHEMA_DUMP set, the documents are also written to that file.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "application_api_types/capabilities.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/discovery/tool_search.h"
#include "application_api_types/help/help_contracts.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// Requests of one operation: accepted ones (their canonical form must fit the input contract) and refused ones
// (refused by the normaliser and by the contract alike).
struct RequestSamples {
  const char* operation;
  std::vector<const char*> accepted;
  std::vector<const char*> refused;
};

const std::vector<RequestSamples>& request_samples() {
  static const std::vector<RequestSamples> samples = {
      {"app.capabilities", {"{}", "[]"}, {R"({"verbose":true})", R"("x")", "null"}},
      {"app.identity", {"{}"}, {R"({"profile_id":"p"})"}},
      {"tools.domains", {"{}"}, {R"({"domain":"memos"})"}},
      {"schema.get",
       {R"({"operation":"memos.count"})", R"({"operations":["memos.count","memos.get"]})"},
       {R"({"operation":"memos.count","operations":["memos.get"]})", "{}", R"(["memos.count"])", R"({"operation":5})"}},
      {"operations.get", {R"({"operation_id":"x"})", R"(["x"])"}, {R"({"operation_id":"x","extra":1})", "{}"}},
      {"operations.find",
       {R"(["memos.update","k"])"},
       {R"({"idempotency_key":"k"})", R"({"operation":"memos.update","idempotency_key":1})"}},
      {"tools.search",
       {"{}", R"(["memos"])", R"({"limit":500,"effect":"write","domain":"memos"})"},
       {R"({"effect":"READ"})", R"({"q":"x"})", R"({"limit":null})", R"({"limit":-1})", R"({"query":null})"}},
      {"help.search",
       {"{}", R"(["hotkeys",null,3,null])"},
       {R"({"query":"hotkeys","page":2})", R"({"limit":null})", R"({"topic":5})"}},
      {"help.read",
       {R"({"section_id":"S"})", R"({"section_id":"S","expected_revision":"r","offset":4,"length":8})"},
       {"{}", R"({"section_id":null})", R"({"section_id":"S","offset":null})", R"("S")"}},
  };
  return samples;
}

// Results written by their own writers, which must fit the output contracts.
json::Json sample_results(const std::vector<OperationDescriptor>& catalogue) {
  const HelpSectionSummary section{"id", "topic", "Topic", "Heading", "Help / Topic", "[[help:id]]", "r1"};
  json::Json results = json::Json::object();
  results["app.capabilities"] = {*json::parse(write_capabilities_answer(catalogue, false, {true, true})),
                                 *json::parse(write_capabilities_answer(catalogue, true, {}))};
  results["tools.search"] = {json::to_value(ToolSearchPage{
      "rev",
      {ToolSummary{
          "memos.list", "memos_list", "memos", "d", "u", Effect::Read, {"memos.get"}, json::Json{{"type", "object"}}}},
      std::nullopt,
      1})};
  results["tools.domains"] = {json::to_value(ToolDomains{"rev", {ToolDomain{"memos", "d", 3}}})};
  results["help.search"] = {json::to_value(HelpSearchPage{"rev", {{section, "excerpt"}}, std::nullopt})};
  results["help.read"] = {json::to_value(HelpReadResult{section, "t", 0, 1, true, std::nullopt, {}, {}}),
                          json::to_value(HelpReadResult{section, "t", 2, 9, false, 5, {"a"}, {{"i", "a", "c"}}})};
  SchemaPage page;
  page.items = {catalogue.front()};
  results["schema.get"] = {json::to_value(catalogue.front()), json::to_value(page)};
  return results;
}

json::Json schema_document(std::string name, const json::Json& schema, json::Json valid, json::Json invalid) {
  return json::Json{
      {"name", std::move(name)}, {"schema", schema}, {"valid", std::move(valid)}, {"invalid", std::move(invalid)}};
}

TEST(PublishedSchemas, EveryContractWithFittingAndRefusedInstances) {
  const auto& catalogue = operation_catalogue();
  const json::Json results = sample_results(catalogue);
  json::Json documents = json::Json::array();
  for (const OperationDescriptor& d : catalogue) {
    SCOPED_TRACE(d.id);
    json::Json valid = json::Json::array();
    json::Json invalid = json::Json::array();
    for (const json::Json& example : d.guidance.examples) valid.push_back(d.normalise(example).value());
    for (const RequestSamples& s : request_samples()) {
      if (d.id != s.operation) continue;
      for (const char* text : s.accepted) {
        auto canonical = d.normalise(*json::parse(text));
        ASSERT_TRUE(canonical.has_value()) << text;
        valid.push_back(*canonical);
      }
      for (const char* text : s.refused) {
        const json::Json request = *json::parse(text);
        EXPECT_FALSE(d.normalise(request).has_value()) << text;
        invalid.push_back(request);
      }
    }
    documents.push_back(schema_document(d.id + " input", d.input_schema, std::move(valid), std::move(invalid)));
    documents.push_back(schema_document(d.id + " output", d.output_schema,
                                        results.contains(d.id) ? results[d.id] : json::Json::array(),
                                        json::Json::array()));
  }
  // Contracts no catalogued operation uses yet are published all the same.
  for (const Contract& c : registered_contracts())
    documents.push_back(
        schema_document(std::string(c.name), c.root_schema(), json::Json::array(), json::Json::array()));

  if (const char* path = std::getenv("QUILLET_SCHEMA_DUMP")) {
    std::ofstream out(path, std::ios::binary);
    out << json::write_compact(documents);
    ASSERT_TRUE(out.good()) << path;
  }
}

}  // namespace
}  // namespace quillet::application_api_types
