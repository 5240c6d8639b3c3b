#include "application_api_types/result_contract/result_contract.h"

#include <array>
#include <vector>

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kResultContractModule = "result_contract";
}

const json::UnitEnumSpec& describe(const ResultKind*) {
  static const auto spec = json::unit_enum<ResultKind>("ResultKind", {"assistant_chat",
                                                                      "assistant_chats",
                                                                      "assistant_messages",
                                                                      "assistant_text",
                                                                      "assistant_mutation",
                                                                      "assistant_voice",
                                                                      "assistant_voices",
                                                                      "assistant_voice_text",
                                                                      "assistant_voice_mutation",
                                                                      "capabilities",
                                                                      "app_identity",
                                                                      "tool_domains",
                                                                      "tool_search",
                                                                      "help_search",
                                                                      "help_read",
                                                                      "schema",
                                                                      "receipt",
                                                                      "operation_result_read",
                                                                      "job_result_read",
                                                                      "memo",
                                                                      "memo_page",
                                                                      "memo_count",
                                                                      "semantic_search",
                                                                      "document",
                                                                      "validation",
                                                                      "mutation",
                                                                      "label",
                                                                      "label_page",
                                                                      "folder",
                                                                      "folder_page",
                                                                      "folder_contents",
                                                                      "shared_folders",
                                                                      "shared_folder_placement",
                                                                      "folder_delete_impact",
                                                                      "memo_delete_impact",
                                                                      "links",
                                                                      "reference",
                                                                      "reference_page",
                                                                      "memo_neighbors",
                                                                      "fragment_link",
                                                                      "selection",
                                                                      "selection_page",
                                                                      "plan",
                                                                      "plan_page",
                                                                      "occurrences",
                                                                      "memo_options",
                                                                      "plan_options",
                                                                      "report",
                                                                      "report_page",
                                                                      "report_text",
                                                                      "report_messages",
                                                                      "report_mutation",
                                                                      "report_deletion",
                                                                      "editor_draft",
                                                                      "editor_operation",
                                                                      "job",
                                                                      "job_page",
                                                                      "job_submission",
                                                                      "capture",
                                                                      "capture_acceptance",
                                                                      "processing",
                                                                      "processing_page",
                                                                      "processing_acceptance",
                                                                      "processing_text",
                                                                      "processing_output",
                                                                      "processing_output_page",
                                                                      "model_resources",
                                                                      "model_resource_acceptance",
                                                                      "model_resource_operation",
                                                                      "queue_task",
                                                                      "queue_page",
                                                                      "queue_control",
                                                                      "analysis",
                                                                      "notification_page",
                                                                      "notification",
                                                                      "notification_mutation",
                                                                      "attachment_page",
                                                                      "attachment_read",
                                                                      "drawing_scene",
                                                                      "upload",
                                                                      "job_input_read",
                                                                      "export",
                                                                      "export_read",
                                                                      "export_job",
                                                                      "export_job_page",
                                                                      "export_release",
                                                                      "list_scopes",
                                                                      "list_rows",
                                                                      "list_choices",
                                                                      "list_selection_operation",
                                                                      "views",
                                                                      "view",
                                                                      "view_operation",
                                                                      "visible_document",
                                                                      "screen_capture",
                                                                      "app_context",
                                                                      "request_context_read",
                                                                      "recovery",
                                                                      "recovery_page",
                                                                      "recovery_text",
                                                                      "recovery_discard",
                                                                      "conflict",
                                                                      "conflict_page",
                                                                      "conflict_text",
                                                                      "conflict_attachments",
                                                                      "conflict_asset",
                                                                      "conflict_preview",
                                                                      "conflict_resolution"})
                               .api_module(kResultContractModule)
                               .describe_as("Interpreters must choose a result adapter from the registered contract.");
  return spec;
}

const json::UnitEnumSpec& describe(const MemoCitationEffect*) {
  static const auto spec =
      json::unit_enum<MemoCitationEffect>("MemoCitationEffect", {"none", "read", "created", "edited", "deleted"})
          .api_module(kResultContractModule);
  return spec;
}

MemoCitationEffect memo_citation_effect_for(std::string_view operation_id) {
  constexpr std::array<std::string_view, 4> kCreating = {"memos.create", "drafts.create", "memos.duplicate",
                                                         "documents.import"};
  constexpr std::array<std::string_view, 3> kDeleting = {"memos.delete", "drafts.discard", "memos.delete_many"};
  for (std::string_view id : kCreating)
    if (id == operation_id) return MemoCitationEffect::Created;
  for (std::string_view id : kDeleting)
    if (id == operation_id) return MemoCitationEffect::Deleted;
  return MemoCitationEffect::Edited;
}

}  // namespace quillet::application_api_types
