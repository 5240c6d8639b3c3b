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
#include "application_api_types/outputs/output_records.h"
#include "application_api_types/outputs/write_result.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/resources/resource_operations.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// Requests of one request type: accepted ones (their canonical form must fit the type's contract) and refused
// ones (refused by the normaliser and by the contract alike).
struct RequestSamples {
  const char* contract;
  std::vector<const char*> accepted;
  std::vector<const char*> refused;
};

const std::vector<RequestSamples>& request_samples() {
  static const std::vector<RequestSamples> samples = {
      {"Empty", {"{}", "[]"}, {R"({"verbose":true})", R"("x")", "null", R"({"domain":"memos"})"}},
      {"SchemaRequest",
       {R"({"operation":"memos.count"})", R"({"operations":["memos.count","memos.get"]})"},
       {R"({"operation":"memos.count","operations":["memos.get"]})", "{}", R"(["memos.count"])", R"({"operation":5})"}},
      {"OperationRequest", {R"({"operation_id":"x"})", R"(["x"])"}, {R"({"operation_id":"x","extra":1})", "{}"}},
      {"OperationKeyRequest",
       {R"(["memos.update","k"])"},
       {R"({"idempotency_key":"k"})", R"({"operation":"memos.update","idempotency_key":1})"}},
      {"ToolSearchRequest",
       {"{}", R"(["memos"])", R"({"limit":500,"effect":"write","domain":"memos"})"},
       {R"({"effect":"READ"})", R"({"q":"x"})", R"({"limit":null})", R"({"limit":-1})", R"({"query":null})"}},
      {"HelpSearchRequest",
       {"{}", R"(["hotkeys",null,3,null])"},
       {R"({"query":"hotkeys","page":2})", R"({"limit":null})", R"({"topic":5})"}},
      {"HelpReadRequest",
       {R"({"section_id":"S"})", R"({"section_id":"S","expected_revision":"r","offset":4,"length":8})"},
       {"{}", R"({"section_id":null})", R"({"section_id":"S","offset":null})", R"("S")"}},
      {"MemoQueryRequest",
       {"{}", R"({"limit":5,"query":"plan","filters":{"pinned":true,"category_ids":["3"]}})"},
       {R"({"colour":1})", R"({"limit":-1})", R"({"filters":{"category_ids":null}})"}},
      {"MemoCountRequest", {"{}", R"({"query":"plan"})"}, {R"({"limit":5})", R"({"query":5})"}},
      {"QueuePageRequest", {"{}", "[10,null]", R"({"limit":0,"cursor":"c"})"},
       {R"({"page":2})", R"({"limit":-1})", R"({"limit":2.5})", R"({"cursor":5})", "null"}},
      {"QueueTaskRequest",
       {R"({"task_id":"t"})", R"(["t"])"},
       {"{}", R"({"task_id":"t","state":1})", R"({"task_id":5})"}},
      {"QueueMutationRequest",
       {R"({"task":{"task_id":"t","expected_revision":"r"},"idempotency_key":"k"})", R"([["t","r"],"k"])"},
       {R"({"task":{"task_id":"t"},"idempotency_key":"k"})",
        R"({"task":{"task_id":"t","expected_revision":"r","x":1},"idempotency_key":"k"})",
        R"({"task":{"task_id":"t","expected_revision":"r"}})"}},
      {"QueuePinRequest",
       {R"({"task":{"task_id":"t","expected_revision":"r"},"pinned":true,"idempotency_key":"k"})"},
       {R"({"task":{"task_id":"t","expected_revision":"r"},"pinned":"true","idempotency_key":"k"})",
        R"({"task":{"task_id":"t","expected_revision":"r"},"idempotency_key":"k"})"}},
      {"QueueRunNowRequest",
       {R"({"task":{"task_id":"t","expected_revision":"r"},"idempotency_key":"k"})",
        R"({"task":["t","r"],"victim":["v","w"],"idempotency_key":"k"})"},
       {R"({"task":["t","r"],"victim":{"task_id":"v"},"idempotency_key":"k"})",
        R"({"task":["t","r"],"victim":null,"idempotency_key":"k","force":true})"}},
      {"ModelSlotsAddRequest",
       {R"({"kind":"speech","count":2,"idempotency_key":"k"})", R"([{"embedding":null},4294967295,""])"},
       {R"({"kind":"speech","count":0,"idempotency_key":"k"})",
        R"({"kind":"Speech","count":1,"idempotency_key":"k"})",
        R"({"kind":"speech","count":1,"idempotency_key":"k","pinned":true})",
        R"({"kind":"speech","count":1.5,"idempotency_key":"k"})"}},
      {"ModelSlotsRemoveRequest",
       {R"({"slots":[],"holders":[],"idempotency_key":"k"})",
        R"({"slots":[["s","slot:s:0"]],"holders":[{"task_id":"t","expected_revision":"r"}],"idempotency_key":"k"})"},
       {R"({"slots":[{"slot_id":"s","expected_revision":"r","index":0}],"holders":[],"idempotency_key":"k"})",
        R"({"slots":[["s"]],"holders":[],"idempotency_key":"k"})",
        R"({"slots":null,"holders":[],"idempotency_key":"k"})",
        R"({"slots":[],"idempotency_key":"k"})"}},
      {"OutputListRequest",
       {"{}", R"({"limit":10000,"memo_id":"m","application":"applied","cursor":"c"})", R"([null,null,50,null])"},
       {R"({"application":"archived"})", R"({"limit":-1})", R"({"state":"pending"})", R"({"memo_id":5})"}},
      {"OutputRequest", {R"({"session_id":"s"})", R"(["s"])"}, {"{}", R"({"session_id":"s","memo_id":"m"})"}},
      {"OutputTextReadRequest",
       {R"({"session_id":"s","part":"output","expected_revision":"r"})", R"(["s","original","r",5,16])"},
       {R"({"session_id":"s","part":"input","expected_revision":"r"})",
        R"({"session_id":"s","part":"output","expected_revision":"r","offset":-1})",
        R"({"session_id":"s","part":"output","expected_revision":"r","offset":null})",
        R"({"session_id":"s","part":"output","expected_revision":"r","memo_id":"m"})"}},
      {"OutputApplyRequest",
       {R"({"session_id":"s","expected_revision":"r","idempotency_key":"k"})",
        R"({"session_id":"s","expected_revision":"r","mode":{"review_draft":null},"idempotency_key":"k"})"},
       {R"({"session_id":"s","expected_revision":"r","mode":"Review_Draft","idempotency_key":"k"})",
        R"({"session_id":"s","expected_revision":"r","mode":null,"idempotency_key":"k"})",
        R"({"session_id":"s","expected_revision":"r"})"}},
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
  const QueueTaskSnapshot task{"t",  "r",  true, QueueTaskKind::Recording, JobState::Running, "c", std::nullopt, 0,
                               "listening", false, false, true, std::nullopt, std::nullopt, std::nullopt,
                               {QueueResourceKind::Speech}, std::nullopt};
  results["queue.list"] = {json::to_value(QueuePage{{task}, std::nullopt}), json::to_value(QueuePage{{}, "next"})};
  results["queue.get"] = {json::to_value(task)};
  for (const char* id : {"queue.cancel", "queue.pause", "queue.resume", "queue.set_pinned", "queue.run_now"})
    results[id] = {json::to_value(QueueControlResult{"op", "accepted", "t"})};
  ModelSlotSnapshot slot;
  slot.slot_id = "s";
  slot.revision = "slot:s:1";
  slot.loaded = true;
  set_slot_control(slot, SlotHolding::queue_task({"t", "r"}, false, true), SlotHolding::nobody());
  results["resources.list"] = {json::to_value(ModelResourcesPage{{slot}, "next", 16, 8}),
                               json::to_value(ModelResourcesPage{})};
  results["resources.add_slots"] = {
      json::to_value(ModelResourceAcceptance{ModelResourceAction::AddSlots, "op", "accepted"})};
  results["resources.remove_slots"] = {
      json::to_value(ModelResourceAcceptance{ModelResourceAction::RemoveSlots, "op", "accepted"})};
  results["resources.operation"] = {
      json::to_value(
          ModelResourceOperation{"op", "add_slots", ModelResourceOperationState::Partial, 2, 1, {"s"}, "no memory"}),
      json::to_value(
          ModelResourceOperation{"op", "remove_slots", ModelResourceOperationState::Running, 1, 0, {}, std::nullopt})};
  const ProcessingTextSnapshot text{"rev", 5, "digest"};
  results["outputs.list"] = {
      json::to_value(OutputPage{{{"s", std::nullopt, "m", "2026-01-01T00:00:00Z", OutputApplicationState::Pending}},
                                std::nullopt}),
      json::to_value(OutputPage{{}, "next"})};
  results["outputs.get"] = {json::to_value(OutputSnapshot{"s", "r", std::nullopt, OutputApplicationState::Applied,
                                                          false, OutputTextFormat::Markdown, text, text, "completed",
                                                          std::nullopt})};
  results["outputs.read_text"] = {
      json::to_value(ProcessingTextReadResult{"s", ProcessingTextPart::Output, text, 0, "hello", "h", 5, false}),
      json::to_value(ProcessingTextReadResult{"s", ProcessingTextPart::Original, text, 0, "hello", "h", {}, true})};
  results["outputs.apply"] = {json::to_value(MutationResult{"op", {"m"}, "applied"})};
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
    for (const json::Json& example : d.guidance.examples) valid.push_back(d.normalise(example).value());
    documents.push_back(schema_document(d.id + " input", d.input_schema, std::move(valid), json::Json::array()));
    documents.push_back(schema_document(d.id + " output", d.output_schema,
                                        results.contains(d.id) ? results[d.id] : json::Json::array(),
                                        json::Json::array()));
  }
  // Every registered contract, with the samples of its request type; those no catalogued operation uses yet
  // are checked all the same.
  for (const Contract& c : registered_contracts()) {
    SCOPED_TRACE(c.name);
    json::Json valid = json::Json::array();
    json::Json invalid = json::Json::array();
    for (const RequestSamples& samples : request_samples()) {
      if (c.name != samples.contract) continue;
      ASSERT_NE(c.normalise, nullptr);
      for (const char* text : samples.accepted) {
        auto canonical = c.normalise(*json::parse(text));
        ASSERT_TRUE(canonical.has_value()) << text;
        valid.push_back(*canonical);
      }
      for (const char* text : samples.refused) {
        const json::Json request = *json::parse(text);
        EXPECT_FALSE(c.normalise(request).has_value()) << text;
        invalid.push_back(request);
      }
    }
    EXPECT_TRUE(c.normalise == nullptr || !valid.empty()) << "every request type has samples";
    documents.push_back(schema_document(std::string(c.name), c.root_schema(), std::move(valid), std::move(invalid)));
  }

  if (const char* path = std::getenv("QUILLET_SCHEMA_DUMP")) {
    std::ofstream out(path, std::ios::binary);
    out << json::write_compact(documents);
    ASSERT_TRUE(out.good()) << path;
  }
}

}  // namespace
}  // namespace quillet::application_api_types
