#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "application_api_types/catalogue.h"
#include "application_api_types/operation_results/operation_status.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(OperationStatus, UnionSchemaListsTheMembersInOrder) {
  const json::Json schema = json::root_schema<OperationStatusResponse>();
  EXPECT_EQ(schema["title"], "OperationStatusResponse");
  const char* members[] = {"SharedFolderOperationStatus",         "AssistantOperationStatusResult",
                           "AssistantVoiceOperationStatusResult", "ConflictOperationStatusResult",
                           "RecoveryDiscardOperationStatusResult", "ImportOperationStatusResult",
                           "UploadOperationStatusResult",         "DrawingOperationStatusResult",
                           "ViewOperationResult",                 "ListSelectionOperationResult",
                           "AnalysisOperationStatusResult",       "JobOperationStatusResult",
                           "QueueControlStatusResult",            "ModelResourceAcceptanceStatus",
                           "CaptureAcceptanceStatus",             "ProcessingAcceptanceStatus",
                           "ReportDeletionOperationStatusResult", "ReportOperationStatusResult",
                           "OperationStatusResult",               "EditorOperationResult"};
  // The records that refuse keys they do not name, and those that read no delivery status.
  const std::set<std::string> closed = {"SharedFolderOperationStatus", "ConflictOperationStatusResult",
                                        "RecoveryDiscardOperationStatusResult", "ViewOperationResult",
                                        "ListSelectionOperationResult", "EditorOperationResult"};
  const std::set<std::string> undelivered = {"ViewOperationResult", "ListSelectionOperationResult",
                                             "EditorOperationResult"};
  ASSERT_EQ(schema["anyOf"].size(), std::size(members));
  for (std::size_t k = 0; k < std::size(members); ++k) {
    SCOPED_TRACE(members[k]);
    EXPECT_EQ(schema["anyOf"][k], (json::Json{{"$ref", core::concat({"#/$defs/", members[k]})}}));
    const json::Json& member = schema["$defs"][members[k]];
    EXPECT_EQ(member.contains("additionalProperties"), closed.contains(members[k]));
    if (undelivered.contains(members[k])) continue;
    // Every wrapper requires its delivery status beside the flattened result.
    EXPECT_NE(std::find(member["required"].begin(), member["required"].end(), "editor_delivery"),
              member["required"].end());
  }
  const json::Json& job = schema["$defs"]["JobOperationStatusResult"];
  EXPECT_EQ(job["required"], json::Json::array({"operation_id", "status", "job_id", "report_id", "editor_delivery"}));
  // The drawing status merges the save's answer, which merges the memo write in turn.
  const json::Json& drawing = schema["$defs"]["DrawingOperationStatusResult"];
  EXPECT_EQ(drawing["required"],
            json::Json::array({"operation_id", "affected_ids", "status", "attachment", "editor_delivery"}));
  for (const char* key : {"memo", "warnings", "resources"}) EXPECT_TRUE(drawing["properties"].contains(key)) << key;
  EXPECT_EQ(json::spec_of<OperationStatusResponse>().identity, "application_api_types::editor::OperationStatusResponse");
  EXPECT_EQ(json::spec_of<JobOperationStatusResult>().identity, "application_api_types::jobs::JobOperationStatusResult");
  const json::Json& import = schema["$defs"]["ImportOperationStatusResult"];
  EXPECT_FALSE(std::find(import["required"].begin(), import["required"].end(), "original_request") !=
               import["required"].end());
}

// The union's own names of its members, beside the definitions their arms refer to.
TEST(OperationStatus, MembersCarryTheUnionsNamesAsTitlesOnlyWhenAsked) {
  const std::pair<const char*, const char*> members[] = {
      {"SharedFolderOperationStatus", "SharedFolder"},
      {"AssistantOperationStatusResult", "Assistant"},
      {"AssistantVoiceOperationStatusResult", "AssistantVoice"},
      {"ConflictOperationStatusResult", "Conflict"},
      {"RecoveryDiscardOperationStatusResult", "Recovery"},
      {"ImportOperationStatusResult", "Import"},
      {"UploadOperationStatusResult", "Upload"},
      {"DrawingOperationStatusResult", "Drawing"},
      {"ViewOperationResult", "View"},
      {"ListSelectionOperationResult", "ListSelection"},
      {"AnalysisOperationStatusResult", "Analysis"},
      {"JobOperationStatusResult", "Job"},
      {"QueueControlStatusResult", "Queue"},
      {"ModelResourceAcceptanceStatus", "ModelResources"},
      {"CaptureAcceptanceStatus", "Capture"},
      {"ProcessingAcceptanceStatus", "Processing"},
      {"ReportDeletionOperationStatusResult", "ReportDeletion"},
      {"ReportOperationStatusResult", "Report"},
      {"OperationStatusResult", "Persisted"},
      {"EditorOperationResult", "Editor"},
  };
  const json::Json titled = json::root_schema<OperationStatusResponse>({.title_union_members = true});
  ASSERT_EQ(titled["anyOf"].size(), std::size(members));
  const auto& spec = json::spec_of<OperationStatusResponse>();
  for (std::size_t k = 0; k < std::size(members); ++k) {
    const auto& [definition, member] = members[k];
    SCOPED_TRACE(member);
    EXPECT_EQ(titled["anyOf"][k], (json::Json{{"$ref", core::concat({"#/$defs/", definition})}, {"title", member}}));
    EXPECT_FALSE(titled["$defs"][definition].contains("title"));
    EXPECT_EQ(json::member_name(spec, k), member);
  }
  // A decoded status tells its member by name.
  const auto job = json::decode_value<OperationStatusResponse>(*json::parse(
      R"({"editor_delivery":"applied","job_id":"j","operation_id":"o","report_id":"r","status":"accepted"})"));
  ASSERT_TRUE(job.has_value()) << job.error().message;
  EXPECT_EQ(json::member_name(*job), "Job");
}

TEST(OperationStatus, ReadersTakeTheFirstFittingMember) {
  const JobSubmissionResult accepted{"o", "accepted", "j", "r"};
  const OperationStatusResponse job = JobOperationStatusResult{accepted, EditorDeliveryStatus::Applied};
  const json::Json written = json::to_value(job);
  EXPECT_EQ(written, *json::parse(
                         R"({"editor_delivery":"applied","job_id":"j","operation_id":"o","report_id":"r","status":"accepted"})"));
  EXPECT_EQ(json::decode_value<OperationStatusResponse>(written).value(), job);
  // A receipt with a member no record declares still reads as the open wrapper.
  json::Json extended = written;
  extended["queued_at"] = "t";
  EXPECT_EQ(json::decode_value<OperationStatusResponse>(extended).value().index(), job.index());

  // An editor status fits no wrapper and is read as the editor member, written back with its keys.
  EditorOperationResult editor;
  editor.operation_id = "editor:1";
  const json::Json editor_written = json::to_value(OperationStatusResponse(editor));
  EXPECT_EQ(editor_written.size(), 11u);
  EXPECT_EQ(json::decode_value<OperationStatusResponse>(editor_written).value(), OperationStatusResponse(editor));

  // A wrapper without its delivery status fits nothing.
  json::Json undelivered = written;
  undelivered.erase("editor_delivery");
  auto refused = json::decode_value<OperationStatusResponse>(undelivered);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "data did not match any variant of untagged enum OperationStatusResponse");
  undelivered["editor_delivery"] = nullptr;
  EXPECT_FALSE(json::decode_value<OperationStatusResponse>(undelivered).has_value());
}

// A finished analysis keeps its own `result` member beside the delivery status.
TEST(OperationStatus, AnalysisReceiptReadsBackAsTheAnalysisMember) {
  AnalysisCompletedResult completed;
  completed.operation_id = "o";
  completed.coverage = "c";
  completed.result = json::Json{{"summary", "s"}};
  const OperationStatusResponse status = AnalysisOperationStatusResult{completed, EditorDeliveryStatus::Applied};
  const json::Json written = json::to_value(status);
  EXPECT_EQ(written["result"], (json::Json{{"summary", "s"}}));
  EXPECT_EQ(written["editor_delivery"], "applied");
  EXPECT_EQ(json::decode_value<OperationStatusResponse>(written).value(), status);
  const json::Json schema = json::root_schema<OperationStatusResponse>()["$defs"]["AnalysisOperationStatusResult"];
  EXPECT_EQ(schema["properties"]["result"], true);
  EXPECT_EQ(schema["required"],
            json::Json::array({"status", "operation_id", "coverage", "sources", "result", "editor_delivery"}));
}

TEST(OperationStatus, FileReceiptsCarryTheirRequestOnlyWhenRetained) {
  ImportOperationStatusResult import;
  import.editor_delivery = EditorDeliveryStatus::Applied;
  EXPECT_FALSE(json::to_value(OperationStatusResponse(import)).contains("original_request"));
  UploadOperationStatusResult upload;
  upload.operation_id = "op";
  const std::string text = json::to_text(upload);
  EXPECT_EQ(text.rfind(R"({"operation_id":"op",)", 0), 0u) << text;
  EXPECT_FALSE(json::to_value(upload).contains("original_request"));
}

TEST(OperationStatus, BothReadsAreCatalogued) {
  for (const char* id : {"operations.get", "operations.find"}) {
    const OperationDescriptor* d = search_operation_table(id);
    ASSERT_NE(d, nullptr) << id;
    EXPECT_EQ(d->output_schema["title"], "OperationStatusResponse");
  }
  EXPECT_EQ(search_operation_table("operations.get")->cli_command, "qlt operations OPERATION_ID");
}

}  // namespace
}  // namespace quillet::application_api_types
