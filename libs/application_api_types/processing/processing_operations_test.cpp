#include "application_api_types/processing/processing_operations.h"

#include <gtest/gtest.h>

#include "application_api_types/catalogue.h"
#include "application_api_types/descriptor_cases.h"
#include "application_api_types/input_checks.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ProcessingOperations, Descriptors) {
  const std::vector<OperationDescriptor> ops = build_processing_operations();
  test_support::expect_descriptor_cases(
      ops,
      {
          {"processing.list", "processing", Effect::Read, ResultKind::ProcessingPage, std::nullopt,
           MemoCitationEffect::None, false, false, 0, "ProcessingListRequest", "ProcessingPage"},
          {"processing.start", "processing", Effect::Execute, ResultKind::ProcessingAcceptance, std::nullopt,
           MemoCitationEffect::None, false, true, 7, "ProcessingStartRequest", "ProcessingAcceptance"},
          {"processing.status", "processing", Effect::Read, ResultKind::Processing, ResourceKind::Processing,
           MemoCitationEffect::None, false, false, 0, "ProcessingRequest", "ProcessingSnapshot"},
          {"processing.cancel", "processing", Effect::Execute, ResultKind::QueueControl, std::nullopt,
           MemoCitationEffect::None, true, true, 1, "QueueMutationRequest", "QueueControlResult"},
          {"processing.read_text", "processing_text", Effect::Read, ResultKind::ProcessingText, std::nullopt,
           MemoCitationEffect::None, false, false, 0, "ProcessingTextReadRequest", "ProcessingTextReadResult"},
      });
  for (const OperationDescriptor& d : ops) EXPECT_FALSE(d.output_schema.contains("additionalProperties")) << d.id;
  EXPECT_EQ(ops[3].preconditions[0].id_path, "/task/task_id");
  EXPECT_EQ(ops[1].preconditions[1].kind, ResourceKind::EditorSession);
  EXPECT_EQ(ops[1].preconditions[1].revision_role, RevisionRole::Draft);
  EXPECT_EQ(ops[1].preconditions[6].id_path, "/input/capture_id");
  // Every description ends a sentence; the start description is one paragraph.
  for (const OperationDescriptor& d : ops) EXPECT_EQ(d.description.back(), '.') << d.id;
  EXPECT_EQ(ops[1].description.find('\n'), std::string::npos);
}

TEST(ProcessingOperations, Schemas) {
  const std::vector<OperationDescriptor> ops = build_processing_operations();
  const json::Json& list_in = ops[0].input_schema;
  EXPECT_FALSE(list_in.contains("required"));
  EXPECT_EQ(list_in["properties"]["limit"], json::Json({{"type", "integer"}, {"format", "uint"}, {"minimum", 0},
                                                        {"default", 50}}));
  EXPECT_EQ(ops[0].output_schema["required"], json::Json::array({"items"}));

  const json::Json& start_in = ops[1].input_schema;
  EXPECT_EQ(start_in["required"], json::Json::array({"input", "processing", "idempotency_key"}));
  EXPECT_EQ(start_in["properties"]["save_mode"],
            json::Json({{"$ref", "#/$defs/ProcessingSaveMode"}, {"default", "review_draft"}}));
  EXPECT_EQ(start_in["properties"]["destination"]["anyOf"][0], json::Json({{"$ref", "#/$defs/MemoPrecondition"}}));
  EXPECT_EQ(start_in["properties"]["destination"]["description"],
            "Omit to create a new memo. Later destination edits are preserved.");
  for (const char* name : {"ProcessingInput", "ProcessingOptions", "ProcessingStyle", "ProcessingSaveMode",
                           "MemoPrecondition", "EditorSelectionTarget", "EditorMutationTarget", "TextLayer",
                           "DiagramContext", "DiagramTurn", "DiagramOutputKind"}) {
    EXPECT_TRUE(start_in["$defs"].contains(name)) << name;
  }
  const json::Json& options = start_in["$defs"]["ProcessingOptions"];
  EXPECT_EQ(options["required"], json::Json::array({"use_style", "use_translate", "use_subtitles", "all_disabled",
                                                    "style", "target_language"}));
  EXPECT_EQ(options["properties"]["style"]["$ref"], "#/$defs/ProcessingStyle");
  EXPECT_EQ(options["properties"]["source_language"]["type"], json::Json::array({"string", "null"}));
  EXPECT_EQ(start_in["$defs"]["ProcessingStyle"]["enum"],
            json::Json::array({"fix_transcript", "professional", "conversational", "concise"}));

  const json::Json& status_out = ops[2].output_schema;
  EXPECT_EQ(status_out["required"], json::Json::array({"processing_id", "revision", "phase", "processing",
                                                       "output_applied"}));
  for (const char* name : {"ProcessingPhase", "ProcessingOptions", "ProcessingStyle", "QueueTaskReference",
                           "ProcessingTextSnapshot", "ProcessingMediaSnapshot"}) {
    EXPECT_TRUE(status_out["$defs"].contains(name)) << name;
  }
  EXPECT_EQ(status_out["properties"]["cancellation_reference"]["anyOf"][1], json::Json({{"type", "null"}}));

  const json::Json& read_in = ops[4].input_schema;
  EXPECT_EQ(read_in["required"], json::Json::array({"processing_id", "part", "expected_revision"}));
  EXPECT_EQ(read_in["properties"]["offset"]["format"], "uint64");
  EXPECT_EQ(read_in["properties"]["length"]["format"], "uint");
  const json::Json& read_out = ops[4].output_schema;
  EXPECT_EQ(read_out["required"], json::Json::array({"processing_id", "part", "snapshot", "offset", "text",
                                                     "chunk_sha256", "complete"}));
  EXPECT_EQ(read_out["$defs"].size(), 2u);
}

TEST(ProcessingOperations, InputCheckBeforeDispatch) {
  const OperationDescriptor* start = search_operation_table("processing.start");
  ASSERT_NE(start, nullptr);
  auto refused = check_required_input_fields(*start, *json::parse(R"({"idempotency_key":"k"})"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().details["argument_error"], "missing field `input`");
  EXPECT_EQ(refused.error().details["missing_fields"], json::Json::array({"input", "processing"}));
  auto canonical = check_required_input_fields(
      *start, *json::parse(R"({"idempotency_key":"k","input":["text","t"],
                               "processing":[false,false,false,true,"concise","",null]})"));
  ASSERT_TRUE(canonical.has_value()) << canonical.error().details.dump();
  EXPECT_EQ((*canonical)["input"], json::Json({{"kind", "text"}, {"text", "t"}}));
  EXPECT_EQ((*canonical)["save_mode"], "review_draft");
}

}  // namespace
}  // namespace quillet::application_api_types
