// Every contract the catalogue publishes, and the schemas of the module's other request and result types, with
// instances that must fit them and instances that must not, for the independent JSON Schema validator
// (scripts/check_published_schemas.py). The C++ side checks here that the
// fitting request instances are canonical normaliser outputs and that the others are refused by the normaliser;
// with QUILLET_SCHEMA_DUMP set, the documents are also written to that file.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "application_api_types/analysis/analysis_results.h"
#include "application_api_types/analysis/analysis_sources.h"
#include "application_api_types/assistant/assistant_chats.h"
#include "application_api_types/assistant/assistant_exports.h"
#include "application_api_types/assistant/assistant_voice.h"
#include "application_api_types/attachments/attachment_contracts.h"
#include "application_api_types/capabilities.h"
#include "application_api_types/capture/capture_contracts.h"
#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/contract.h"
#include "application_api_types/core_types/attachment_list_request.h"
#include "application_api_types/core_types/body_proofs.h"
#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/core_types/document_read.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/memo_writes.h"
#include "application_api_types/core_types/record_conversions.h"
#include "application_api_types/core_types/write_receipts.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/discovery/tool_search.h"
#include "application_api_types/drawings/drawing_contracts.h"
#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/exports/pressel_request.h"
#include "application_api_types/folders/folder_deletion.h"
#include "application_api_types/folders/folder_reads.h"
#include "application_api_types/folders/folder_records.h"
#include "application_api_types/folders/folder_writes.h"
#include "application_api_types/folders/organisation_records.h"
#include "application_api_types/help/help_contracts.h"
#include "application_api_types/imports/document_import.h"
#include "application_api_types/jobs/agent_requests.h"
#include "application_api_types/jobs/job_records.h"
#include "application_api_types/labels/label_types.h"
#include "application_api_types/links/fragment_links.h"
#include "application_api_types/links/link_records.h"
#include "application_api_types/links/link_requests.h"
#include "application_api_types/list_selection/list_selection.h"
#include "application_api_types/list_selection/requests/list_selection_requests.h"
#include "application_api_types/memo_deletion/memo_deletion.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/operation_results/operation_status.h"
#include "application_api_types/notifications/notifications.h"
#include "application_api_types/operation_results/result_reads.h"
#include "application_api_types/options/options_contracts.h"
#include "application_api_types/outputs/output_records.h"
#include "application_api_types/plans/plan_request.h"
#include "application_api_types/plans/plan_requests.h"
#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/processing/processing_records.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/recovery/recovery.h"
#include "application_api_types/references/reference_records.h"
#include "application_api_types/request_context/captured_context.h"
#include "application_api_types/references/reference_requests.h"
#include "application_api_types/reports/report_records.h"
#include "application_api_types/resources/resource_operations.h"
#include "application_api_types/screen/screen_contracts.h"
#include "application_api_types/selections/comment_requests.h"
#include "application_api_types/selections/selection_records.h"
#include "application_api_types/selections/selection_removal.h"
#include "application_api_types/semantic_search/semantic_search.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "application_api_types/shared_folders/shared_folders_request.h"
#include "application_api_types/uploads/retained_file_request.h"
#include "application_api_types/views/state/navigation_target.h"
#include "application_api_types/views/state/view_operation_result.h"
#include "application_api_types/views/state/view_state.h"
#include "application_api_types/views/view_actions.h"
#include "application_api_types/views/view_requests.h"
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
       {"{}", R"({"limit":5,"query":"plan","filters":{"pinned":true,"category_ids":["3"]}})", R"([20,null,"plan"])",
        R"({"filters":{"kind":{"agent":null},"shared_folder_scope":["folders",["f"]]}})"},
       {R"({"colour":1})", R"({"limit":-1})", R"({"filters":{"category_ids":null}})", R"({"page":1})",
        R"({"filters":null})", R"({"filters":{"tag_ids":[1]}})"}},
      {"MemoCountRequest", {"{}", R"({"query":"plan"})", R"(["q"])"}, {R"({"limit":5})", R"({"query":5})"}},
      {"PageRequest", {"{}", "[5,null,null]"}, {R"({"offset":0})", R"({"limit":"5"})"}},
      {"SemanticSearchRequest",
       {R"({"query":"x"})", R"(["x",null,null,[],[],{"kind":"local"},5,null])"},
       {"{}", R"({"query":"x","provider":"local"})"}},
      {"DocumentRequest", {R"({"memo_id":"m"})", R"(["m","processed"])"}, {R"({"memo_id":"m","offset":0})"}},
      {"RangeRequest",
       {R"({"memo_id":"m","expected_revision":"r","offset":0,"length":10})"},
       {R"({"memo_id":"m","expected_revision":"r","offset":0})"}},
      {"ValidateRequest",
       {R"({"memo_id":"m","expected_revision":"r","candidate":{"kind":"edit","replacements":[["a","b"]]}})"},
       {R"({"memo_id":"m","expected_revision":"r"})",
        R"({"memo_id":"m","expected_revision":"r","candidate":{"kind":"edit","markdown":"x"}})"}},
      {"EditRequest",
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","replacements":[]})"},
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"}},
      {"ReplaceRequest",
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","markdown":""})"},
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","markdown":null})"}},
      {"DraftCommitRequest", {R"(["d","r","k"])"}, {R"({"memo_id":"d","note":1})"}},
      {"TextLayerSelectRequest",
       {R"(["d","r","k","processed"])"},
       {R"({"memo_id":"d","expected_revision":"r","idempotency_key":"k"})"}},
      {"PinRequest",
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","pinned":true})"},
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","pinned":"yes"})"}},
      {"DuplicateRequest",
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"},
       {R"({"memo_id":"m","expected_revision":1,"idempotency_key":"k"})"}},
      {"MutationRequest",
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"},
       {R"({"memo_id":"m","expected_revision":"r"})"}},
      {"CreateRequest",
       {R"({"markdown":"# A","idempotency_key":"k"})", R"(["# A",null,null,[],[],[],null,"k"])",
        R"({"markdown":"","idempotency_key":"k","shared_folder_ids":["f"],"plan":{"kind":"agent","alert_minutes":[5],)"
        R"("due_time":{"kind":"elapsed_offset","anchor":{"kind":"device_local","date_time":"2025-01-01T09:00:00",)"
        R"("disambiguation":"reject"},"amount":-2,"unit":"days"},"recurrence":{"recurrence_type":"weekly"}}})"},
       {R"({"idempotency_key":"k"})", R"({"markdown":"x","idempotency_key":"k","tag_ids":null})",
        R"({"markdown":"x","idempotency_key":"k","plan":{"kind":"reminder","custom_action_text":"x"}})"}},
      {"UpdateRequest",
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})",
        R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","tag_ids":[],"custom_action_text":"",)"
        R"("parent_folder_id":{"action":"clear"},"plan_change":{"action":"update","plan_id":"p",)"
        R"("expected_revision":"pr","due_time":{"action":"set","value":{"kind":"instant","rfc3339":"t"}},)"
        R"("recurrence":{"action":"clear"},"custom_action_text":{"action":"set","value":"x"}}})",
        R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","plan_change":{"action":"create",)"
        R"("target":{"kind":"selection","selection_id":"s"},"kind":"reminder"}})"},
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","plan_change":{"action":"delete"}})",
        R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","parent_folder_id":null})"}},
      {"PlanRequest", {R"({"memo_id":"m","plan_id":"p"})", R"(["m","p"])"}, {R"({"memo_id":"m"})"}},
      {"PlanPageRequest",
       {"{}", R"([null,"agent",10,null])", R"({"memo_id":"m","kind":"reminder","cursor":"c"})"},
       {R"({"limit":-1})", R"({"kind":"task"})"}},
      {"PlanCreateRequest",
       {R"({"owner":["m","r"],"target":{"kind":"memo"},"kind":"reminder","idempotency_key":"k"})",
        R"({"owner":{"memo_id":"m","expected_revision":"r"},"target":["selection","s"],"kind":"agent",)"
        R"("due_time":{"kind":"device_local","date_time":"2025-01-01T09:00:00","disambiguation":"reject"},)"
        R"("alert_minutes":[10,0],"recurrence":{"recurrence_type":"custom","custom_unit":"weeks"},)"
        R"("custom_action_text":"do","idempotency_key":"k"})"},
       {R"({"owner":["m","r"],"target":{"kind":"memo"},"kind":"reminder"})",
        R"({"owner":["m","r"],"target":{"kind":"memo"},"kind":"reminder","idempotency_key":"k",)"
        R"("alert_minutes":null})"}},
      {"PlanUpdateRequest",
       {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","idempotency_key":"k"})",
        R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","idempotency_key":"k","kind":"agent",)"
        R"("alert_minutes":[5],"due_time":{"action":"set","value":{"kind":"elapsed_offset",)"
        R"("anchor":{"kind":"instant","rfc3339":"2025-01-01T09:00:00Z"},"amount":-90,"unit":"minutes"}},)"
        R"("recurrence":{"action":"clear"},"custom_action_text":{"action":"set","value":""}})"},
       {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","idempotency_key":"k","due_time":null})"}},
      {"PlanMutationRequest",
       {R"([["m","r"],"p","pr","k"])"},
       {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","idempotency_key":"k","kind":"agent"})"}},
      {"PlanOccurrencesRequest",
       {R"({"memo_id":"m","plan_id":"p","expected_revision":"pr","start_date":"2025-01-01","end_date":"2025-01-31"})",
        R"(["m","p","pr","2025-01-01","2025-01-31",10,"c"])"},
       {R"({"memo_id":"m","plan_id":"p","expected_revision":"pr","start_date":"2025-01-01","limit":2.5})"}},
      {"PlanCompletionRequest",
       {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","instance_date":"2025-01-01",)"
        R"("idempotency_key":"k"})"},
       {R"({"owner":{"memo_id":"m"},"plan_id":"p","expected_revision":"pr","instance_date":"d",)"
        R"("idempotency_key":"k"})"}},
      {"LabelRequest", {R"({"label_id":"l"})", R"(["l"])"}, {R"({"label_id":"l","kind":"tag"})"}},
      {"LabelCreateRequest",
       {R"({"name":"n","idempotency_key":"k"})", R"(["n","#ff0000","k"])"},
       {R"({"name":"n"})", R"({"name":"n","color":5,"idempotency_key":"k"})"}},
      {"LabelUpdateRequest",
       {R"({"label_id":"l","expected_revision":"r","idempotency_key":"k"})",
        R"({"label_id":"l","expected_revision":"r","idempotency_key":"k","name":"n","color":{"action":"clear"}})",
        R"(["l","r","k","n",{"action":"set","value":"blue"}])"},
       {R"({"label_id":"l","expected_revision":"r","idempotency_key":"k","color":null})"}},
      {"LabelDeleteRequest",
       {R"({"label_id":"l","expected_revision":"r","expected_assignments_revision":"a","idempotency_key":"k"})"},
       {R"({"label_id":"l","expected_revision":"r","idempotency_key":"k"})"}},
      {"AssignmentRequest",
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","label_ids":["a","a"]})",
        R"(["m","r","k",[]])"},
       {R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","label_ids":["a",7]})",
        R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k"})"}},
      {"MemoRequest", {R"(["m"])"}, {R"({"memo_id":"m","x":1})"}},
      {"OperationResultReadRequest", {R"({"operation_id":"o"})"}, {R"({"operation_id":"o","pointer":null})"}},
      {"AnalysisRequest",
       {R"({"goal":"g","sources":[{"memo_id":"m","expected_revision":"r"}],"idempotency_key":"k"})",
        R"({"goal":"g","sources":{"inputs":{"a":[1,{"b":null}]}},"idempotency_key":"k"})",
        R"({"goal":"g","sources":{"items":[],"next_cursor":null},"idempotency_key":"k"})",
        R"({"goal":"g","sources":{"items":[],"ranked_match_count":0,"candidate_limit":80},"idempotency_key":"k"})"},
       {R"({"goal":"g","sources":[],"idempotency_key":"k","extra":1})", R"({"goal":"g","idempotency_key":"k"})",
        R"({"goal":"g","sources":"x","idempotency_key":"k"})"}},
      {"ReportPageRequest",
       {"{}", R"({"memo_id":"m","status":{"completed":null},"limit":10,"cursor":"c"})"},
       {R"({"status":"Active"})", R"({"limit":-1})", R"({"limit":null})", R"({"page":1})"}},
      {"ReportRequest", {R"({"report_id":"r"})", R"(["r"])"}, {"{}", R"({"report_id":"r","x":1})"}},
      {"ReportTextRequest",
       {R"({"report_id":"r","expected_revision":"v"})",
        R"({"report_id":"r","expected_revision":"v","content":"error","offset":3,"length":0})"},
       {R"({"report_id":"r"})", R"({"report_id":"r","expected_revision":"v","content":null})",
        R"({"report_id":"r","expected_revision":"v","content":"Error"})"}},
      {"ReportMessagesRequest",
       {R"({"report_id":"r","expected_revision":"v"})"},
       {R"({"report_id":"r","expected_revision":"v","limit":null})", R"(["r","v",5])"}},
      {"ReportMessageTextRequest",
       {R"({"report_id":"r","expected_revision":"v","message_index":2})"},
       {R"({"report_id":"r","expected_revision":"v"})", R"({"report_id":"r","expected_revision":"v","message_index":-1})"}},
      {"ReportMutationRequest",
       {R"({"report_id":"r","expected_revision":"v","idempotency_key":"k"})"},
       {R"({"report_id":"r","expected_revision":"v"})", R"({"report_id":"r","expected_revision":"v","idempotency_key":"k","title":"t"})"}},
      {"AgentRunRequest",
       {R"({"instruction":"x","idempotency_key":"k"})",
        R"({"instruction":"","target":{"kind":"memo","memo_id":"m","expected_revision":"r"},"start_paused":true,"idempotency_key":"k"})",
        R"({"instruction":"x","target":{"kind":"plan","memo_id":"m","expected_revision":"r","plan_id":"p","expected_plan_revision":"pr"},"idempotency_key":"k"})"},
       {R"({"instruction":"x","idempotency_key":"k","start_paused":null})",
        R"({"instruction":"x","idempotency_key":"k","target":{"kind":"memo","memo_id":"m","expected_revision":"r","plan_id":"p"}})",
        R"({"instruction":"x","idempotency_key":"k","target":"memo"})", R"({"instruction":"x"})"}},
      {"AgentCorrectionRequest",
       {R"({"report_id":"r","expected_revision":"v","instruction":"i","idempotency_key":"k"})"},
       {R"({"expected_revision":"v","instruction":"i","idempotency_key":"k"})",
        R"({"report_id":"r","expected_revision":"v","instruction":"i","idempotency_key":"k","x":1})"}},
      {"JobPageRequest",
       {"{}", R"({"state":{"paused":null},"report_id":"r","limit":0,"cursor":"c"})", "[null,null,50,null]"},
       {R"({"state":"Paused"})", R"({"limit":null})", "[null,null]", R"({"state":{"paused":null,"failed":null}})"}},
      {"JobRequest", {R"({"job_id":"j"})", R"(["j1"])"}, {"{}", R"({"job_id":"j","x":1})"}},
      {"JobInputReadRequest",
       {R"({"job_id":"j","expected_revision":"r"})", R"({"job_id":"j","expected_revision":"r","offset":4,"length":null})"},
       {R"({"job_id":"j","expected_revision":"r","offset":null})", R"({"job_id":"j"})"}},
      {"JobMutationRequest",
       {R"({"job_id":"j","expected_revision":"r","idempotency_key":"k"})"},
       {R"({"job_id":"j","expected_revision":"r","idempotency_key":"k","pinned":true})", R"({"job_id":"j"})"}},
      {"JobPinRequest",
       {R"({"job_id":"j","expected_revision":"r","pinned":false,"idempotency_key":"k"})"},
       {R"({"job_id":"j","expected_revision":"r","idempotency_key":"k"})",
        R"({"job_id":"j","expected_revision":"r","pinned":"yes","idempotency_key":"k"})"}},
      {"AssistantExportsRequest",
       {R"({"chat_id":"c","message_id":"m"})", R"(["c","m",null,null])", R"({"chat_id":"c","message_id":"m","limit":5})"},
       {R"({"chat_id":"c"})", R"(["c","m"])", R"({"limit":"x","chat_id":5})"}},
      {"AssistantExportReadRequest",
       {R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r"})"},
       {R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r","offset":-1})",
        R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r","offset":null})"}},
      {"AssistantExportReleaseRequest",
       {R"({"chat_id":"c","message_id":"m","export_id":"e"})"},
       {R"({"chat_id":"c","message_id":"m","export_id":"e","expected_revision":"r"})"}},
      {"AssistantVoiceListRequest", {"{}", R"({"chat_id":"c","limit":201,"cursor":"x"})"}, {R"({"limit":null})"}},
      {"AssistantVoiceStartRequest",
       {R"({"idempotency_key":"k"})",
        R"({"chat_id":"c","expected_revision":"r","disposition":{"send":null},"include_current_document":true,"context_capture":{"view_id":"v","capture_id":"c","unavailable":true},"idempotency_key":"k"})"},
       {R"({"disposition":"Send","idempotency_key":"k"})", "{}", R"({"idempotency_key":"k","include_current_document":null})"}},
      {"AssistantVoiceRequest", {R"({"voice_id":"v"})"}, {R"({"voice_id":"v","extra":1})", R"("v")"}},
      {"AssistantVoiceReadRequest",
       {R"({"voice_id":"v","expected_revision":"t"})"},
       {R"({"voice_id":"v"})", R"(["v","t"])"}},
      {"AssistantVoiceControlRequest",
       {R"({"voice_id":"v","expected_revision":"r","idempotency_key":"k"})"},
       {R"({"voice_id":"v","expected_revision":"r"})", R"({"voice_id":"v","expected_revision":"r","idempotency_key":"k","offset":1})"}},
      {"AssistantChatRequest", {R"({"chat_id":"c"})"}, {"{}", R"({"chat_id":null})"}},
      {"AssistantMessagesRequest",
       {R"({"chat_id":"c"})", R"({"chat_id":"c","newest_first":true,"limit":3,"cursor":"x"})"},
       {R"({"chat_id":"c","newest_first":null})", R"(["c"])"}},
      {"AssistantReadRequest",
       {R"({"chat_id":"c","message_id":"m","expected_revision":"r"})"},
       {R"({"chat_id":"c","message_id":"m","expected_revision":"r","message_index":1})", R"(["c","m","r"])"}},
      {"AssistantCreateRequest", {R"({"title":"t","idempotency_key":"k"})"}, {R"({"title":"t"})", R"({"idempotency_key":"k"})"}},
      {"AssistantSendRequest",
       {R"({"chat_id":"c","expected_revision":"r","text":"t","idempotency_key":"k"})",
        R"({"chat_id":"c","expected_revision":"r","text":"t","context_voice_id":"v","context_capture":{"view_id":"w","capture_id":"p"},"include_current_document":true,"idempotency_key":"k"})"},
       {R"({"chat_id":"c","expected_revision":"r","text":null,"idempotency_key":"k"})",
        R"({"chat_id":"c","expected_revision":"r","text":"t","idempotency_key":"k","context_capture":{"view_id":"w"}})"}},
      {"AssistantDeleteRequest",
       {R"({"chat_id":"c","expected_revision":"r","idempotency_key":"k"})"},
       {R"(["c","r"])", R"({"chat_id":"c","expected_revision":"r"})"}},
      {"JobResultReadRequest", {R"({"job_id":"j","offset":5})"}, {R"({"operation_id":"o"})"}},
      {"AttachmentListRequest", {R"({"memo_id":"m"})", R"(["m",10,null])"}, {R"({"memo_id":"m","limit":2.5})"}},
      {"AttachmentReadRequest",
       {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r"})", R"(["m","a","r",4096,10])"},
       {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r","offset":null})", R"(["m","a","r"])"}},
      {"AttachmentExportRequest",
       {R"({"owner":["m","r"],"items":[["a","ar"],{"attachment_id":"b","expected_revision":"br"}]})"},
       {R"({"owner":{"memo_id":"m"},"items":[["a","ar"]]})", R"({"owner":["m","r"],"items":null})"}},
      {"AttachmentRemoveRequest",
       {R"({"owner":["m","r"],"attachment_id":"a","expected_revision":"ar","idempotency_key":"k"})",
        R"([["m","r"],"a","ar",true,"k"])"},
       {R"({"owner":["m","r"],"attachment_id":"a","expected_revision":"ar","idempotency_key":"k","unlink":null})"}},
      {"AttachmentRemoveManyRequest",
       {R"({"owner":["m","r"],"items":[["a","ar"]],"idempotency_key":"k","unlink":true})"},
       {R"([["m","r"],[["a","ar"]]])", R"({"owner":["m","r"],"items":[["a"]],"idempotency_key":"k"})"}},
      {"UploadBeginRequest",
       {R"({"name":"a.md","mime_type":"text/markdown","idempotency_key":"k","text":"# A"})",
        R"(["a.bin","application/octet-stream",9,"h",null,null,"k"])"},
       {R"({"name":"a","mime_type":"m","idempotency_key":"k","byte_count":-1})", R"(["a","m"])"}},
      {"UploadRequest", {R"({"upload_id":"u"})"}, {R"({"upload_id":null})", R"("u")"}},
      {"UploadWriteRequest",
       {R"(["u","r",0,"YQ==","c","k"])"},
       {R"({"upload_id":"u","expected_revision":"r","offset":0,"data_base64":"YQ==","idempotency_key":"k"})"}},
      {"UploadCancelRequest", {R"(["u","r","k"])"}, {R"(["u","r"])"}},
      {"UploadCommitRequest",
       {R"({"upload_id":"u","expected_revision":"r","owner":["m","mr"],"idempotency_key":"k","append_to":"source"})"},
       {R"({"upload_id":"u","expected_revision":"r","owner":["m"],"idempotency_key":"k"})"}},
      {"DocumentImportRequest",
       {R"({"sources":[{"document":["u","r"],"assets":[{"reference":"a.png","upload":["u2","r2"]}]}],)"
        R"("idempotency_key":"k","as_drafts":true})",
        R"([[],"f",false,"k"])"},
       {R"({"sources":[{"document":["u"]}],"idempotency_key":"k"})", R"({"sources":[],"idempotency_key":"k","x":1})"}},
      {"PresselRequest",
       {R"({"sources":[{"markdown":"# A"},["m","r"]],"format":"markdown_bundle","diagrams_as_images":["excalidraw"]})",
        R"([[],"pdf",null])"},
       {R"({"sources":[],"format":"odt"})", R"({"sources":[{"markdown":"x","memo_id":"m"}],"format":"pdf"})"}},
      {"ExportJobRequest", {R"({"export_id":"e"})"}, {R"({"export_id":"e","format":"pdf"})"}},
      {"ExportListRequest", {"{}", R"(["c",10])"}, {R"({"limit":-1})"}},
      {"ExportReadRequest",
       {R"({"export_id":"e","expected_revision":"r","length":4096})"},
       {R"({"export_id":"e","expected_revision":"r","offset":null})"}},
      {"SelectionPageRequest", {R"({"memo_id":"m"})", R"(["m","processed",20,null])"}, {R"(["m"])"}},
      {"SelectionRequest", {R"(["m","s"])"}, {R"({"memo_id":"m"})", R"({"memo_id":"m","selection_id":"s","x":1})"}},
      {"SelectionActionRequest",
       {R"({"action":"create_plan","memo_id":"m","expected_revision":"r","idempotency_key":"k",
            "target":{"kind":"range","start":0,"end":3},"plan":{"kind":"reminder"}})",
        R"(["create_comment","m","processed","r","k",["exact","q"],
            {"candidate":{"kind":"edit","replacements":[["a","b"]]},"comment_changes":[["s",null]]},"c",
            ["m2","s2","r2"]])",
        R"({"action":"create_link","memo_id":"m","expected_revision":"r","idempotency_key":"k",
            "target":["exact","q"],"link_to":{"memo_id":"m2","selection_id":"s2","expected_revision":"r2"},
            "comment":null,"document":null})"},
       {R"({"action":"CREATE_PLAN","memo_id":"m","expected_revision":"r","idempotency_key":"k",
            "target":["exact","q"],"plan":{"kind":"reminder"}})",
        R"({"action":"create_comment","memo_id":"m","expected_revision":"r","idempotency_key":"k",
            "target":["exact","q"],"comment":"c","plan":{"kind":"reminder"}})",
        R"({"memo_id":"m","expected_revision":"r","idempotency_key":"k","target":["exact","q"],"comment":"c"})",
        R"({"action":"create_link","memo_id":"m","expected_revision":"r","idempotency_key":"k",
            "target":["exact","q"],"link_to":null})"}},
      {"SelectionUpdateRequest",
       {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","target":["range",0,3]})"},
       {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","target":{"kind":"x"}})"}},
      {"SelectionRemoveRequest",
       {R"(["m","s","r","k","reject"])", R"(["m","s","r","k","remove",[["m2","r2"]]])"},
       {R"(["m","s","r","k"])", R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k",)"
                                R"("related_policy":"keep"})"}},
      {"CommentAddRequest", {R"(["m","s","processed","r","k","Hi"])"}, {R"(["m","s"])"}},
      {"CommentSetRequest", {R"(["m","s","source","r","k","c","c1"])"}, {R"(["m","s","source","r","k"])"}},
      {"CommentRemoveRequest",
       {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k"})"},
       {R"({"memo_id":"m","selection_id":"s","expected_revision":"r","idempotency_key":"k","comment":"c"})"}},
      {"LinkPageRequest", {R"({"memo_id":"m","kind":"memo"})", R"(["m",null,null,20,null])"}, {R"(["m"])"}},
      {"LinkCreateRequest", {R"([["a",null,"ra"],["b","s","rb"],"k"])"}, {R"([["a",null,"ra"],["b","s","rb"]])"}},
      {"LinkCreateManyRequest",
       {R"({"sources":[["a","ra"]],"target":["t","rt"],"idempotency_key":"k"})"},
       {R"({"sources":null,"target":["t","rt"],"idempotency_key":"k"})"}},
      {"LinkRemoveRequest",
       {R"([["a",null,"ra"],["b",null,"rb"],"r","k"])"},
       {R"([["a",null,"ra"],["b",null,"rb"],"r"])"}},
      {"LinkRemoveManyRequest",
       {R"({"items":[["l",["a",null,"ra"],["b",null,"rb"],"r"]],"idempotency_key":"k"})"},
       {R"({"items":[["l"]],"idempotency_key":"k"})"}},
      {"FragmentLinkCreateRequest",
       {R"({"source":{"memo_id":"a","expected_revision":"ra","target":{"kind":"range","start":0,"end":3}},
            "target":{"memo_id":"b","expected_revision":"rb","text_layer":"processed",
                      "target":{"kind":"existing","selection_id":"s"},"comment":"c",
                      "document":{"candidate":{"kind":"replace","markdown":"x"}}},"idempotency_key":"k"})",
        R"([["a","ra","source",["exact","q"],null],["b","rb","source",["exact","q"],null,null],""])"},
       {R"({"source":{"memo_id":"a","expected_revision":"ra","target":{"kind":"Exact","quote":"q"}},
            "target":["b","rb","source",["exact","q"],null],"idempotency_key":"k"})",
        R"({"source":{"memo_id":"a","expected_revision":"ra","target":{"kind":"range","start":-1,"end":3}},
            "target":["b","rb","source",["exact","q"],null],"idempotency_key":"k"})",
        R"({"source":{"memo_id":"a","expected_revision":"ra","selection_id":"s","target":["exact","q"]},
            "target":["b","rb","source",["exact","q"],null],"idempotency_key":"k"})",
        R"({"source":["a","ra","source",["exact","q"],null],"target":["b","rb","source",["exact","q"],null]})"}},
      {"ReferenceRequest", {R"({"reference":"[[memo:m]]"})", R"([""])"}, {R"({"reference":"x","kind":"memo"})", "{}"}},
      {"ReferenceListRequest",
       {R"({"memo_id":"m"})", R"(["m",{"incoming":null},"processed",10,"c"])"},
       {R"({"memo_id":"m","direction":null})", R"({"memo_id":"m","limit":-5})", R"(["m"])"}},
      {"MemoNeighborsRequest",
       {R"({"memo_id":"m","limit":0})", R"(["m",10,null])"},
       {R"(["m",10])", R"({"memo":"m"})"}},
      {"SelectionRemoveManyRequest",
       {R"({"memo_id":"m","expected_revision":"r","selection_ids":["s"],"related_policy":"reject",)"
        R"("idempotency_key":"k","document":{"candidate":{"kind":"replace","markdown":"x"}}})"},
       {R"({"memo_id":"m","expected_revision":"r","selection_ids":[],"related_policy":"keep","idempotency_key":"k"})"}},
      {"NotificationMutationRequest",
       {R"({"items":[["n","r"]],"idempotency_key":"k"})"},
       {R"({"items":[{"notification_id":"n"}],"idempotency_key":"k"})"}},
      {"MemoDeletePreviewRequest", {R"({"sources":[["m","keep"]]})", R"({"sources":[]})"}, {"{}"}},
      {"MemoDeleteManyRequest",
       {R"([[["m","r","pipeline_records"]],"i","k"])"},
       {R"({"sources":[],"expected_impact_revision":"i"})", R"([[],"i","k",1])"}},
      {"SharedFoldersRequest", {"{}", R"({"memo_ids":["a"]})"}, {R"({"memo_ids":["a"],"x":1})"}},
      {"ListSelectionScopesRequest",
       {"{}", R"(["c",5])", R"({"cursor":null,"limit":null})"},
       {R"({"page":1})", R"({"limit":-1})"}},
      {"ListSelectionGetRequest",
       {R"({"scope_id":"s"})", R"(["s","r",true,3,10])", R"(["s",null,true,3,null])"},
       {R"({"scope_id":"s","selected_only":null})", R"({"scope_id":"s","offset":null})", "{}"}},
      {"ListSelectionChoicesRequest",
       {R"({"scope_id":"s","folder_id":"f"})"},
       {R"({"scope_id":"s"})", R"({"scope_id":"s","folder_id":"f","name":"x"})",
        R"({"scope_id":"s","folder_id":"f","offset":-1})"}},
      {"ListSelectionUpdateRequest",
       {R"({"scope_id":"s","expected_revision":"r","action":{"kind":"clear","checked":true},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"rows","row_ids":[],"checked":false},)"
        R"("idempotency_key":"k"})",
        R"(["s","r",["metadata","c",true],"k"])"},
       {R"({"scope_id":"s","expected_revision":"r","action":{"kind":"all"},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"rows","row_ids":[],"checked":true,)"
        R"("memo_ids":[]},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":null,"action":{"kind":"clear"},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"Rows","row_ids":[],"checked":true},)"
        R"("idempotency_key":"k"})"}},
      {"FolderPageRequest",
       {"{}", R"(["p",null,10,null])"},
       {R"({"limit":null})", R"({"limit":-1})", R"({"depth":1})"}},
      {"FolderRequest",
       {R"({"folder_id":"group_root"})"},
       {"{}", R"({"folder_id":7})", R"({"folder_id":"f","limit":1})"}},
      {"FolderContentsRequest", {R"({"folder_id":"f"})", R"(["f",20,null])"}, {R"({"folder_id":"f","query":"x"})"}},
      {"FolderCreateRequest",
       {R"({"parent":{"folder_id":"p","expected_revision":"r"},"idempotency_key":"k"})",
        R"({"parent":{"folder_id":"p","expected_revision":"r"},"idempotency_key":"k","shared_folder_ids":[],)"
        R"("contents":{"items":[{"item":{"kind":"folder","folder_id":"c"},"expected_revision":"cr"}],)"
        R"("sources":[{"folder_id":"s","expected_revision":"sr"}]},"index":0,"name":"n","show_as_single":true})"},
       {R"({"parent":null,"idempotency_key":"k"})",
        R"({"parent":{"folder_id":"p","expected_revision":"r"},"idempotency_key":"k","show_as_single":null})",
        R"({"parent":{"folder_id":"p","expected_revision":"r"},"idempotency_key":"k","contents":{"items":[]}})",
        R"({"parent":{"folder_id":"p","expected_revision":"r"},"idempotency_key":"k","colour":"red"})"}},
      {"FolderDeletePreviewRequest",
       {R"({"folder_id":"f","policy":"delete_all"})"},
       {R"({"folder_id":"f","policy":"Delete_All"})", R"({"folder_id":"f"})"}},
      {"FolderDeleteRequest",
       {R"({"folder_id":"f","expected_revision":"r","expected_impact_revision":"i","policy":"delete_memos",)"
        R"("idempotency_key":"k"})"},
       {R"({"folder_id":"f","expected_revision":"r","policy":"delete_all","idempotency_key":"k"})",
        R"({"folder_id":"f","expected_revision":null,"expected_impact_revision":"i","policy":"delete_all",)"
        R"("idempotency_key":"k"})"}},
      {"FolderUpdateRequest",
       {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k"})",
        R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","name":{"action":"set","value":"W"},)"
        R"("show_as_single":false})"},
       {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","name":null})",
        R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k","color":"red"})"}},
      {"FolderMoveRequest",
       {R"({"folder_id":"f","expected_revision":"r","destination":{"folder_id":"d","expected_revision":"dr"},)"
        R"("idempotency_key":"k"})",
        R"(["f","r",["s","sr"],["d","dr"],2,"k"])"},
       {R"({"folder_id":"f","expected_revision":"r","idempotency_key":"k"})",
        R"({"folder_id":"f","expected_revision":"r","destination":{"folder_id":"d","expected_revision":"dr"},)"
        R"("index":-1,"idempotency_key":"k"})"}},
      {"FolderReorderRequest",
       {R"({"folder_id":"f","expected_revision":"r","items":[],"idempotency_key":"k"})",
        R"(["f","r",[{"item":{"kind":"memo","memo_id":"m"},"expected_revision":"mr"}],"k"])"},
       {R"({"folder_id":"f","expected_revision":"r","items":[]})",
        R"({"folder_id":"f","expected_revision":"r","items":[{"item":{"kind":"note"},"expected_revision":"r"}],)"
        R"("idempotency_key":"k"})"}},
      {"MemoMoveRequest",
       {R"({"memos":[{"memo_id":"m","expected_revision":"mr"}],"destination":{"folder_id":"group_root",)"
        R"("expected_revision":"g"},"idempotency_key":"k"})",
        R"([[],[{"folder_id":"a","expected_revision":"1"}],["d","dr"],0,"k"])"},
       {R"({"memos":[],"sources":null,"destination":{"folder_id":"d","expected_revision":"dr"},"idempotency_key":"k"})",
        R"({"memos":[],"destination":null,"idempotency_key":"k"})"}},
      {"SharedFolderCopyRequest",
       {R"({"memo_ids":["m"],"destination_folder_id":"d","expected_routing_revision":18446744073709551615,)"
        R"("expected_placement_revision":"p","idempotency_key":"k"})"},
       {R"({"memo_ids":["m"],"destination_folder_id":"d","expected_routing_revision":-1,)"
        R"("expected_placement_revision":"p","idempotency_key":"k"})",
        R"({"memo_ids":["m"],"destination_folder_id":"d","expected_routing_revision":1,)"
        R"("expected_placement_revision":"p","idempotency_key":"k","source_folder_id":"s"})"}},
      {"SharedFolderMoveRequest",
       {R"([["m"],"d","s",["s"],0,"p","k"])"},
       {R"({"memo_ids":["m"],"destination_folder_id":"d","source_folder_id":"s","expected_routing_revision":1,)"
        R"("expected_placement_revision":"p","idempotency_key":"k"})"}},
      {"SharedFolderMoveCancelRequest",
       {R"(["mv","g","k"])"},
       {R"({"move_id":"mv","expected_generation":"g"})",
        R"({"move_id":"mv","expected_generation":1,"idempotency_key":"k"})"}},
      {"RequestContextReadRequest",
       {R"({"job_id":"j","expected_revision":"r","part":{"selection":null}})"},
       {R"({"job_id":"j"})", R"({"job_id":"j","expected_revision":"r","part":"x"})"}},
      {"EditorApplyRequest",
       {R"({"target":{"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r"},)"
        R"("candidate":{"kind":"replace","markdown":"x"},"idempotency_key":"k"})"},
       {R"({"target":{"memo_id":"m"},"idempotency_key":"k"})"}},
      {"EditorSaveRequest",
       {R"({"target":["m","source","e","d","r"],"idempotency_key":"k"})"},
       {R"({"target":{"memo_id":"m","editor_session_id":"e","expected_draft_revision":"d","expected_revision":"r",)"
        R"("revision":"x"},"idempotency_key":"k"})"}},
      {"EditorReadRequest",
       {R"({"memo_id":"m"})", R"({"memo_id":"m","expected_selection_revision":"s"})"},
       {R"({"memo_id":"m","limit":5})", R"({"memo_id":"m","offset":-1})"}},
      {"MemoExportSource",
       {R"({"memo_id":"m","expected_revision":"r"})"},
       {R"({"memo_id":"m","expected_revision":"r","text_layer":null})"}},
      {"AnalysisSource", {R"({"memo_id":"m","expected_revision":"r"})"}, {R"({"memo_id":"m"})"}},
      {"PresselSource", {R"({"markdown":"# A"})"}, {R"({"memo_id":"m"})"}},
      {"LinkEndpointPrecondition", {R"({"memo_id":"m","expected_revision":"r"})"}, {R"({"memo_id":"m"})"}},
      {"ProcessingListRequest",
       {"{}", R"(["m",5,null])"},
       {R"({"offset":3})", R"({"limit":-1})", R"({"limit":null})", R"({"memo_id":5})"}},
      {"ProcessingStartRequest",
       {R"({"input":{"kind":"diagram","text":"t","diagram_kind":"mermaid"},"idempotency_key":"k",
            "processing":{"use_style":false,"use_translate":false,"use_subtitles":false,"all_disabled":false,
                          "style":"concise","target_language":""}})",
        R"({"input":{"kind":"memo","owner":["m","r"]},"idempotency_key":"k","save_mode":"saved_memo",
            "destination":{"memo_id":"d","expected_revision":"r"},
            "processing":[true,true,false,false,"professional","de","en"]})",
        R"({"input":["editor_selection",{"target":["m","processed","e","d","r"],"expected_selection_revision":"s"}],
            "idempotency_key":"k","processing":[false,false,false,true,"fix_transcript","",null]})"},
       {R"({"input":{"kind":"text","text":"t"},"idempotency_key":"k"})",
        R"({"input":{"kind":"text","text":"t","upload_id":"u"},"idempotency_key":"k",
            "processing":{"use_style":false,"use_translate":false,"use_subtitles":false,"all_disabled":false,
                          "style":"concise","target_language":""}})",
        R"({"input":{"kind":"text","text":"t"},"idempotency_key":"k","save_mode":"draft",
            "processing":{"use_style":false,"use_translate":false,"use_subtitles":false,"all_disabled":false,
                          "style":"concise","target_language":""}})"}},
      {"ProcessingRequest", {R"({"processing_id":"p"})", R"(["p"])"}, {"{}", R"({"processing_id":7})", "[]"}},
      {"ProcessingTextReadRequest",
       {R"({"processing_id":"p","part":"output","expected_revision":"r"})",
        R"(["p",{"original":null},"r",4,16])"},
       {R"({"processing_id":"p","part":"Output","expected_revision":"r"})",
        R"({"processing_id":"p","part":"input","expected_revision":"r","offset":-1})"}},
      {"CaptureStartRequest",
       {R"({"processing":[true,false,false,false,"concise","",null],"idempotency_key":"k"})",
        R"(["s",[false,true,true,false,"conversational","fr","en"],"c","saved_memo","k"])"},
       {R"({"processing":[true,false,false,false,"concise","",null]})",
        R"({"processing":[true,false,false,false,"concise","",null],"idempotency_key":"k","save_mode":null})",
        R"({"processing":[true,false,false,false,"concise","",null],"idempotency_key":"k","extra":1})"}},
      {"CaptureStopRequest",
       {R"({"capture_id":"c","expected_revision":"r","idempotency_key":"k"})"},
       {R"({"capture_id":"c","expected_revision":"r"})", R"({"capture_id":"c","expected_revision":"r",
            "idempotency_key":"k","memo_id":"m"})"}},
      {"CaptureConfigureRequest",
       {R"(["c","r",[true,false,false,false,"concise","",null],null,"k"])"},
       {R"({"capture_id":"c","expected_revision":"r","idempotency_key":"k"})",
        R"({"capture_id":"c","expected_revision":"r","idempotency_key":"k","custom_action_text":5,
            "processing":[true,false,false,false,"concise","",null]})"}},
      {"CaptureStatusRequest", {"{}", R"({"capture_id":"c"})"}, {R"({"capture_id":5})", R"({"memo_id":"m"})"}},
      {"MemoOptionsUpdateRequest",
       {R"({"owner":["m","r"],"idempotency_key":"k"})",
        R"({"owner":["m","r"],"idempotency_key":"k","custom_action_text":{"action":"set","value":"v"},
            "processing":{"use_style":true,"style":"concise","source_language":{"action":"clear"}}})"},
       {R"({"owner":["m","r"],"idempotency_key":"k","processing":null})",
        R"({"owner":["m","r"],"idempotency_key":"k","custom_action_text":{"action":"replace"}})",
        R"({"owner":["m","r"],"idempotency_key":"k","processing":{"source_language":null}})", R"({"owner":["m","r"]})"}},
      {"PlanOptionsUpdateRequest",
       {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"o","custom_action_text":{"action":"keep"},
            "idempotency_key":"k"})"},
       {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"o","idempotency_key":"k"})",
        R"({"owner":["m","r"],"plan_id":"p","expected_revision":"o","custom_action_text":{"action":"set"},
            "idempotency_key":"k"})"}},
      {"AgentActiveRequest",
       {R"([["m","r"],"p","pr",false,"k"])"},
       {R"({"owner":["m","r"],"plan_id":"p","expected_revision":"pr","active":"true","idempotency_key":"k"})"}},
      {"DrawingSaveRequest",
       {R"({"owner":["m","r"],"scene":"{}","idempotency_key":"k"})",
        R"([["m","r"],["a","ar"],"{}","processed","k"])"},
       {R"({"owner":["m","r"],"scene":"{}","idempotency_key":"k","append_to":"both"})",
        R"({"owner":["m","r"],"idempotency_key":"k"})",
        R"({"owner":["m","r"],"scene":"{}","idempotency_key":"k","drawing":{"attachment_id":"a"}})"}},
      {"DrawingExportRequest",
       {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r"})", R"(["m","a","r","i"])"},
       {R"({"memo_id":"m","attachment_id":"a","expected_revision":"r","format":"png"})",
        R"({"memo_id":"m","attachment_id":"a"})"}},
      {"QueuePageRequest", {"{}", "[10,null]", R"({"limit":0,"cursor":"c"})"},
       {R"({"page":2})", R"({"limit":-1})", R"({"limit":2.5})", R"({"cursor":5})", "null"}},
      {"QueueTaskRequest",
       {R"({"task_id":"t"})", R"(["t"])"},
       {"{}", R"({"task_id":"t","state":1})", R"({"task_id":5})"}},
      {"QueueMutationRequest",
       {R"({"task":{"task_id":"t","expected_revision":"r"},"idempotency_key":"k"})", R"([["t","r"],"k"])"},
       {R"({"task":{"task_id":"t"},"idempotency_key":"k"})",
        R"({"task":{"task_id":"t","expected_revision":"r","x":1},"idempotency_key":"k"})",
        R"({"task":{"task_id":"t","expected_revision":"r"}})",
        R"({"task":["t","r"],"idempotency_key":"k","x":1})"}},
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
      {"NotificationGetRequest",
       {R"({"notification_id":"n"})", R"(["n","r"])"},
       {R"(["n"])", R"({"notification_id":"n","x":1})"}},
      {"NotificationListRequest",
       {"{}", R"({"kind":{"memo":null},"unread_only":true,"limit":500})"},
       {R"({"unread_only":null})", R"({"kind":"Memo"})", R"({"limit":-1})"}},
      {"RecoveryListRequest",
       {R"({"memo_id":"m"})", R"(["m",10,null])"},
       {R"(["m",10])", R"({"memo_id":"m","limit":null})"}},
      {"RecoveryGetRequest", {R"({"memo_id":"m","recovery_id":"c"})"}, {R"({"memo_id":"m"})"}},
      {"RecoveryReadRequest",
       {R"({"memo_id":"m","recovery_id":"c","expected_revision":"r","length":9})"},
       {R"({"memo_id":"m","recovery_id":"c"})",
        R"({"memo_id":"m","recovery_id":"c","expected_revision":"r","offset":null})"}},
      {"RecoveryDiscardRequest",
       {R"(["m","c","r","k"])"},
       {R"({"memo_id":"m","recovery_id":"c","expected_revision":"r","idempotency_key":"k","reason":"x"})"}},
      {"RecoveryContinueRequest",
       {R"({"target":["m","source","e","d","r"],"recovery_id":"c","expected_recovery_revision":"cr",)"
        R"("idempotency_key":"k"})"},
       {R"({"target":{"memo_id":"m"},"recovery_id":"c","expected_recovery_revision":"cr","idempotency_key":"k"})"}},
      {"ConflictListRequest",
       {"{}", R"({"source":{"editing":null},"owner":["memo","m"],"limit":0})"},
       {R"({"source":"Editing"})", R"({"owner":{"kind":"memo"}})", R"({"limit":null})"}},
      {"ConflictGetRequest", {R"({"conflict_id":"c"})"}, {R"({"expected_revision":"r"})", "null"}},
      {"ConflictReadRequest",
       {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"metadata","length":null})"},
       {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"body"})",
        R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","offset":null})"}},
      {"ConflictAttachmentListRequest",
       {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","cursor":null})"},
       {R"({"conflict_id":"c","variant_id":"v"})"}},
      {"ConflictAssetReadRequest",
       {R"(["c","r","v","a",0,null])"},
       {R"(["c","r","v","a",0])", R"(["c","r","v","a",null,null])"}},
      {"ConflictPreviewRequest",
       {R"({"decision":{"conflict_id":"c","expected_revision":"r","choice":{"kind":"later"}}})",
        R"({"decision":[null,"c","r",["merge","v","# M","remote"]],)"
        R"("related":[{"conflict_id":"d","expected_revision":"q",)"
        R"("choice":{"kind":"delete"},"reviewed_variant_id":"p"}]})"},
       {R"({"decision":{"conflict_id":"c","expected_revision":"r","choice":"local"}})",
        R"({"decision":{"conflict_id":"c","expected_revision":"r","choice":{"kind":"later"}},"related":null})"}},
      {"AppContextRequest",
       {"{}", R"({"metadata_groups":["folder","labels","folder"]})", "[null,null]"},
       {R"({"metadata_groups":null})", R"({"metadata_groups":[{"folder":true}]})", "[null]", R"({"page_size":1})"}},
      {"ScreenDocumentRequest",
       {"{}", R"({"document_scope_id":"d","expected_revision":"r","length":262145})"},
       {R"({"offset":-1})", R"({"offset":1.5})", "[null,null,null,0]"}},
      {"ScreenCaptureRequest", {"{}", R"({"view_id":null})", "[null]"}, {R"({"view_id":1})", "[]"}},
      {"ViewsListRequest", {"{}", R"({"limit":0})"}, {R"({"limit":-1})", R"({"limit":2.5})", "null"}},
      {"ViewGetRequest", {R"({"scope_id":"s"})", R"(["s",null])"}, {R"(["s"])", R"({"scope_id":"s","extra":1})"}},
      {"NavigationOpenRequest",
       {R"({"scope_id":"s","expected_revision":"r","target":{"kind":"memo","memo_id":"m"},"idempotency_key":""})",
        R"({"scope_id":"s","expected_revision":"r","target":{"kind":"back","x":1},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","target":["selection","m","sel","sr"],"idempotency_key":"k"})"},
       {R"({"scope_id":"s","target":{"kind":"close"},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","target":{"kind":"memo","memo_id":"m","x":1},)"
        R"("idempotency_key":"k"})"}},
      {"ViewUpdateRequest",
       {R"({"scope_id":"s","expected_revision":"r","action":{"kind":"sort","sort":"name"},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"reset","extra":1},"idempotency_key":"k"})",
        R"(["s","r",["period",["week","","",""]],"k"])",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"section_order","section":"pinned",)"
        R"("items":[{"kind":"folder","folder_id":"f"},["memo","m"]]},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"shared_folder_scope","scope":{"kind":"folders",)"
        R"("folder_ids":["f"]}},"idempotency_key":"k"})"},
       {R"({"scope_id":"s","expected_revision":null,"action":{"kind":"reset"},"idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"pin_folder","folder_id":"f"},)"
        R"("idempotency_key":"k"})",
        R"({"scope_id":"s","expected_revision":"r","action":{"kind":"direction","direction":"Desc"},)"
        R"("idempotency_key":"k"})"}},
      {"ConflictResolveRequest",
       {R"({"decision":{"conflict_id":"c","expected_revision":"r","choice":{"kind":"remote","variant_id":"v"}},)"
        R"("preview_token":"t","idempotency_key":"k"})"},
       {R"({"decision":{"conflict_id":"c","expected_revision":"r","choice":{"kind":"local"}},"preview_token":"t"})"}},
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
  const ProcessingOptions options{false, false, false, true, {"concise"}, "", std::nullopt};
  results["processing.list"] = {json::to_value(ProcessingPage{{{"p", std::nullopt, "m", "c", false}}, std::nullopt})};
  results["processing.start"] = {json::to_value(ProcessingAcceptance{"o", "accepted", "p", std::nullopt})};
  ProcessingSnapshot snapshot{"p", "m", "r", ProcessingPhase::Interrupted, options, std::nullopt, std::nullopt,
                              QueueTaskReference{"t", "tr"}, ProcessingTextSnapshot{"ir", 3, "h"},
                              std::nullopt, std::nullopt, std::nullopt, false, "failed"};
  results["processing.status"] = {json::to_value(snapshot)};
  results["processing.cancel"] = {json::to_value(QueueControlResult{"o", "accepted", "t"})};
  results["processing.read_text"] = {json::to_value(
      ProcessingTextReadResult{"p", ProcessingTextPart::Output, {"r", 9, "h"}, 0, "text", "c", std::nullopt, true})};
  results["capture.start"] = {
      json::to_value(CaptureAcceptance{CaptureAction::Start, "o", "accepted", "c", "s", "m", std::nullopt})};
  results["capture.status"] = {
      json::to_value(CaptureStatus{}),
      json::to_value(CaptureStatus{CaptureSnapshot{"c", "s", "m", "r", CapturePhase::Stopping, false, false, false,
                                                   options, "act", true, QueueTaskReference{"t", "r"},
                                                   CapturedAudioSnapshot{"a", 10, 16000}}})};
  results["memo_options.get"] = {json::to_value(MemoOptions{"m", "r", options, ""})};
  results["memo_options.update"] = {json::to_value(MutationResult{"o", {"m"}, std::nullopt, "applied", {}, {}}),
                                    json::to_value(MutationResult{"o", {}, MutationMemo{}, "applied",
                                                                  {DestinationMissingWarning{"f"}},
                                                                  {ResourceVersion{"p", "r", "plan"}}})};
  results["plan_options.get"] = {json::to_value(PlanOptions{"p", "o", "m", "mr", MemoPlanTarget{}, "", "memo"})};
  const AttachmentSnapshot attachment{"a", "m", "mr", "ar", "notes.pdf", false, "application/pdf",
                                      "2026-01-01T00:00:00Z", "file.pdf", false, true, 42, "ab"};
  results["attachments.list"] = {json::to_value(AttachmentPage{"m", "mr", {attachment, {}}, "next"}),
                                 json::to_value(AttachmentPage{})};
  results["attachments.get"] = {json::to_value(AttachmentReadResult{attachment, 0, 3, "YWJj", "c", false})};
  results["attachments.export_many"] = {json::to_value(ExportJobSnapshot{})};
  results["attachments.remove"] = {
      json::to_value(AttachmentRemoveResult{MutationResult{"op", {"a"}, std::nullopt, "applied", {}, {}}, "file.pdf"})};
  results["attachments.remove_many"] = {json::to_value(AttachmentRemoveManyResult{MutationResult{}, {"a", "b"}})};
  const UploadSnapshot upload{"u", "r", "a.md", "text/markdown", 3, "h", 3, "t", UploadState::Uploading, {}, {}};
  for (const char* id : {"uploads.begin", "uploads.get", "uploads.write", "uploads.cancel"})
    results[id] = {json::to_value(upload)};
  results["uploads.commit"] = {json::to_value(MutationResult{"op", {"a"}, std::nullopt, "applied", {}, {}})};
  results["documents.import"] = {
      json::to_value(DocumentImportResult{"op", "applied", {MutationMemo{}}, {"m"}, {ResourceVersion{"m", "r", "memo"}},
                                          {MissingAssetWarning{"m", "img.png"}}}),
      json::to_value(DocumentImportResult{})};
  const ExportSnapshot artifact{"e", "r", ExportFormat::Pdf, "a.pdf", "application/pdf", 9, "h", std::nullopt, 1, "d"};
  results["documents.export"] = {json::to_value(artifact)};
  const ExportJobSnapshot ready{"e", "t", "rd", 1, "d", ExportJobState::Ready, artifact, std::nullopt};
  results["exports.start"] = {json::to_value(ExportJobSnapshot{})};
  results["exports.status"] = {json::to_value(ready)};
  results["exports.list"] = {json::to_value(ExportJobPage{{ready}, "next"})};
  results["exports.release"] = {json::to_value(ExportReleaseResult{true})};
  results["exports.get"] = {json::to_value(ExportReadResult{artifact, 0, 9, "YWJj", "c", true})};
  results["drawings.get"] = {json::to_value(DrawingScenePage{{}, "{}", 0, 2, "d", std::nullopt})};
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
  results["outputs.apply"] = {json::to_value(MutationResult{"op", {"m"}, std::nullopt, "applied", {}, {}})};
  SchemaPage page;
  page.items = {catalogue.front()};
  results["schema.get"] = {json::to_value(catalogue.front()), json::to_value(page)};

  // The records' own writers, with every optional member absent and, for the editor page, present.
  const auto write_default = [&results](const char* id, auto value) { results[id].push_back(json::to_value(value)); };
  write_default("memos.list", MemoPage{});
  write_default("memos.count", MemoCount{});
  write_default("memos.get", MemoSnapshot{});
  write_default("documents.read", DocumentSnapshot{});
  write_default("documents.validate", ValidationResult{});
  write_default("documents.edit", DocumentEditResult{});
  write_default("documents.replace", DocumentWriteResult{});
  write_default("memos.duplicate", MutationResult{});
  write_default("memos.create", DocumentWriteResult{});
  const LabelSnapshot label{"l", "r", "n", "blue", 2, "ar"};
  for (const char* id : {"tags.list", "categories.list"}) {
    write_default(id, LabelPage{{label, LabelSnapshot{}}, "next"});
    write_default(id, LabelPage{});
  }
  for (const char* id : {"tags.get", "categories.get"}) write_default(id, label);
  for (const char* id : {"tags.create", "tags.update", "categories.create", "categories.update"}) {
    write_default(id, LabelMutationResult{MutationResult{"op", {"l"}, std::nullopt, "committed", {}, {}}, label});
    write_default(id, LabelMutationResult{});
  }
  for (const char* id : {"tags.delete", "categories.delete", "memos.tags.add", "memos.tags.remove",
                         "memos.tags.replace", "memos.categories.add", "memos.categories.remove",
                         "memos.categories.replace"})
    write_default(id, MutationResult{});
  PlanSnapshot plan;
  plan.plan_id = "p";
  plan.target = SelectionPlanTarget{"s"};
  plan.recurrence = PlanRecurrence{};
  const MutationResult plan_receipt{"op", {"p"}, std::nullopt, "committed", {}, {}};
  write_default("plans.list", PlanPage{{plan, PlanSnapshot{}}, "next"});
  write_default("plans.list", PlanPage{});
  write_default("plans.get", plan);
  write_default("plans.occurrences",
                PlanOccurrences{plan, {{"p", "2025-01-01", "2025-01-01T08:00:00Z"}, {"p", "2025-01-02", {}}}, {}});
  for (const char* id : {"plans.create", "plans.update", "plans.delete", "plans.complete", "plans.uncomplete"}) {
    write_default(id, PlanMutationResult{plan_receipt, plan, BodyPreservationProof{}});
    write_default(id, PlanMutationResult{});
  }
  SelectionSnapshot stored_selection;
  stored_selection.memo_id = "m";
  stored_selection.selection_id = "s";
  stored_selection.revision = "r";
  stored_selection.text_layer = TextLayer::Processed;
  stored_selection.selected_text = "text";
  stored_selection.source_spans = {{0, 4}};
  stored_selection.offset_encoding = "utf8_bytes";
  stored_selection.comment = "last";
  stored_selection.messages = {{"c1", "first", CommentAuthor::Me}, {"c2", "last", std::nullopt}};
  stored_selection.plan_ids = {"p"};
  stored_selection.links = {{"m2", "s2", "r2"}};
  for (const char* id : {"selections.list", "comments.list"}) {
    write_default(id, SelectionPage{{stored_selection, SelectionSnapshot{}}, "next"});
    write_default(id, SelectionPage{});
  }
  for (const char* id : {"selections.get", "comments.get"}) {
    write_default(id, stored_selection);
    write_default(id, SelectionSnapshot{});
  }
  const MutationResult selection_receipt{"op", {"s"}, MutationMemo{}, "committed", {},
                                         {ResourceVersion{"m", "r", "memo"}}};
  for (const char* id :
       {"selections.create_action", "selections.update", "comments.add", "comments.set", "comments.remove"}) {
    write_default(id, SelectionMutationResult{selection_receipt, ExactEditCommitProof{}, stored_selection, plan,
                                              CommentMessage{"c2", "last", CommentAuthor::Ai}});
    write_default(id, SelectionMutationResult{});
  }
  for (const char* id : {"selections.remove", "selections.remove_many"}) write_default(id, selection_receipt);
  const LinkSnapshot memo_link{"l", "lr", LinkKind::Memo, LinkOwner{"a", std::nullopt, "ra", std::nullopt},
                               LinkOwner{"b", std::nullopt, "rb", std::nullopt}};
  const LinkSnapshot fragment_link{"l2", "lr2", LinkKind::Selection, LinkOwner{"a", "s1", "ra", true},
                                   LinkOwner{"b", "s2", "rb", false}};
  for (const char* id : {"links.list", "links.backlinks"}) {
    write_default(id, LinkPage{{memo_link, fragment_link}, "next"});
    write_default(id, LinkPage{});
  }
  for (const char* id : {"links.create", "links.create_many", "links.remove", "links.remove_many"}) {
    write_default(id, MutationResult{"op", {"l"}, std::nullopt, "committed", {}, {ResourceVersion{"l", "lr", "link"}}});
  }
  write_default("links.create_fragments",
                FragmentLinkResult{MutationResult{"op", {"l2"}, MutationMemo{}, "committed", {}, {}},
                                   CreatedFragment{"a", "s1", "ra", TextLayer::Processed},
                                   CreatedFragment{"b", "s2", "rb", TextLayer::Source}, fragment_link});
  write_default("links.create_fragments", FragmentLinkResult{});
  MemoSnapshot cited_memo;
  cited_memo.memo_id = "m";
  cited_memo.read_document = MemoDocumentRead{"documents.read", "documents_read", DocumentRequest{"m"}};
  write_default("references.resolve", ResolvedReference{"[[reminder:p@2025-01-01]]",
                                                        ReminderReferenceTarget{"p", "2025-01-01"}, cited_memo, "t",
                                                        "reminder", plan, ReportSnapshot{}});
  write_default("references.resolve", ResolvedReference{});
  write_default("references.list",
                ReferencePage{cited_memo,
                              {ReferenceOccurrence{AgentReferenceOwner{"a", "m"}, "r", "[[memo:n]]",
                                                   MemoReferenceTarget{"n"}, 3, 10}},
                              "next"});
  write_default("references.list", ReferencePage{});
  write_default("memos.neighbors",
                MemoNeighbors{cited_memo, FolderSnapshot{"f", "fr", std::nullopt, false, std::nullopt, 1, true},
                              {FolderChild{FolderFolderItem{"g"}, "gr", std::nullopt}}, "next"});
  write_default("memos.neighbors", MemoNeighbors{});
  write_default("drafts.create", DocumentWriteResult{});
  write_default("memos.update", MemoUpdateResult{});
  write_default("drafts.update", MemoUpdateResult{});
  write_default("drafts.select_text_layer", TextLayerSelectionResult{});
  write_default("operations.result_read", OperationResultRead{});
  write_default("memos.search_semantic", SemanticSearchPage{});
  write_default("editor.save", EditorOperationResult{});
  const NotificationSnapshot notification{"n", "r", NotificationKind::Reminder, "m", "p", std::nullopt, "2024-01-02",
                                          "c", true, "T", Lifecycle::Draft, "s", std::nullopt};
  results["notifications.get"] = {json::to_value(notification)};
  results["notifications.list"] = {json::to_value(NotificationPage{{notification}, "next"}),
                                   json::to_value(NotificationPage{})};
  results["notifications.mark_read"] = {json::to_value(NotificationMutationResult{"o", {"n"}, {}, "committed"})};
  results["notifications.dismiss"] = {json::to_value(NotificationMutationResult{"o", {"n"}, {"m"}, "committed"})};
  const RetainedDraftSnapshot draft{"m", "c", "editing:x", "r", "b", TextLayer::Processed, "T", "u", 3, "d"};
  results["recovery.list"] = {json::to_value(RecoveryPage{{draft}, std::nullopt})};
  results["recovery.get"] = {json::to_value(draft)};
  results["recovery.read"] = {json::to_value(RecoveryText{draft, "abc", 0, 3})};
  results["recovery.discard"] = {json::to_value(RecoveryDiscardResult{"o", "discarded", "m", "c"})};
  write_default("recovery.continue", EditorOperationResult{});
  const ConflictVariant missing_variant{true, "v2", ConflictVariantSource::Provider, "Provider", "2", false, false,
                                        false, 0, "", std::nullopt, std::nullopt, 0};
  const ConflictVariant local_variant{false, "v1", ConflictVariantSource::Local, "This device", "1", true, false,
                                      true, 5, "h", 7, "mh", 2};
  const ConflictSnapshot conflict{"c", "r", ConflictSource::Sync, ConflictKind::ProviderCopies,
                                  ConflictOwner{ConflictDocumentKind::Tag, "t"}, "T", true,
                                  {ConflictChoiceKind::Local, ConflictChoiceKind::Merge},
                                  {local_variant, missing_variant}, "v0", false,
                                  {ConflictDeletionGroup{"c", {"d"}}}};
  const ConflictAttachment conflict_attachment{"a", "n.png", "image/png", true, 10, "s"};
  results["conflicts.list"] = {json::to_value(ConflictPage{{conflict}, "next"}), json::to_value(ConflictPage{})};
  results["conflicts.get"] = {json::to_value(conflict)};
  results["conflicts.read"] = {json::to_value(
      ConflictText{"c", "r", "v1", "1", ConflictContentPart::Markdown, "ab", "d", 0, 5, 2})};
  results["conflicts.attachments"] = {json::to_value(ConflictAttachmentPage{
      "c",
      "r",
      "v1",
      {conflict_attachment,
       ConflictAttachment{"b", "x", "application/octet-stream", false, std::nullopt, std::nullopt}},
      std::nullopt})};
  results["conflicts.read_attachment"] = {
      json::to_value(ConflictAssetReadResult{"c", "r", "v1", conflict_attachment, 0, 2, "AAA=", "s", false})};
  ConflictImpact impact;
  impact.conflict_id = "c";
  impact.after_body_bytes = 4;
  results["conflicts.preview_resolution"] = {
      json::to_value(ConflictPreview{"t", {impact, ConflictImpact{}}, {ConflictObservation{"c", "r"}}})};
  ConflictResolveResult resolved;
  resolved.status = ConflictResolutionState::Interrupted;
  resolved.resources = {ResourceVersion{"m", "r", "memo"}};
  resolved.saved_memo_bodies = {ConflictSavedMemoBody{"m", BodyCommitProof{1, TextLayer::Source, "r", "d", 3}}};
  resolved.error = core::ApiError::make(core::ErrorCode::Busy, "busy", true);
  const ListSelectionScope list_scope{"s", "v", "Memos", "r", 3, 2, 1, 4, 1};
  results["list_selection.scopes"] = {json::to_value(ListSelectionScopesPage{{list_scope}, std::nullopt})};
  results["list_selection.get"] = {json::to_value(ListSelectionPage{
      list_scope,
      {ListSelectionRow{"row", MemoExportSource{"m", "r", TextLayer::Source, std::nullopt}, true, "o",
                        NotificationPrecondition{"n", "nr"}}},
      std::nullopt})};
  results["list_selection.choices"] = {json::to_value(ListSelectionChoicesPage{
      list_scope, std::nullopt, 1, {ListSelectionChoice{"c", ListSelectionLabelKind::Category, "N", true, 5, false}},
      1})};
  results["list_selection.update"] = {
      json::to_value(ListSelectionOperationResult{"o", ListSelectionOperationStatus::Applied, list_scope})};
  const ViewSummary view{"s", "v", "Window", "r", ViewScreen::AgentSchedule};
  AppContextSnapshot context{AppContextState::Available,
                             view,
                             VisibleDocumentContext{"d", "mr", "m", TextLayer::Processed, "T", 9, true,
                                                    VisibleDocumentSource::Rendered, false, true, "b", std::nullopt,
                                                    false},
                             {view},
                             ContextSavedMetadata{"m", "r", "T", 9, false, ContextLabels{{"t"}, {}},
                                                  ContextFolder{std::nullopt, "f"}}};
  results["app.context"] = {json::to_value(context), json::to_value(AppContextSnapshot{})};
  results["screen.read_document"] = {json::to_value(VisibleMarkdownPage{view, "d", "r", "c", std::nullopt,
                                                                        std::nullopt, "T",
                                                                        VisibleDocumentSource::Working, true, false,
                                                                        std::nullopt, "ab", 0, 2, std::nullopt})};
  results["screen.capture"] = {json::to_value(ScreenCaptureResult{view, artifact, 640, 480, "now"})};
  results["views.list"] = {json::to_value(ViewsPage{{view}, "next"})};
  results["views.get"] = {json::to_value(ViewSnapshot{view, ViewState{NavigationViewState{}}})};
  results["views.update"] = {json::to_value(ViewOperationResult{"o", ViewOperationStatus::AppliedToView, view})};
  results["navigation.open"] = results["views.update"];
  results["conflicts.resolve"] = {json::to_value(resolved), json::to_value(ConflictResolveResult{})};
  write_default("memos.delete_preview", MemoDeleteImpact{});
  write_default("memos.delete_many", MemoDeleteManyResult{});
  write_default("editor.get_draft", EditorDraftPage{});
  write_default("request_context.read", RequestContextReadResult{});
  AppContextSnapshot presentation{AppContextState::Ambiguous, std::nullopt, std::nullopt,
                                  {ViewSummary{"s", "w", "l", "r", ViewScreen::Drafts}},
                                  ContextSavedMetadata{"m", "r", "t", 1, false, ContextLabels{{"t"}, {}},
                                                       ContextFolder{}}};
  write_default("request_context.read",
                RequestContextReadResult{{"j", "r", "now", presentation, CapturedTextSummary{3, "h"}, std::nullopt},
                                         RequestContextPart::Selection, 2, "abc", "h", 5, false,
                                         CapturedSelectionLocator{"a", "b", 1}});
  const FolderSnapshot folder{"f", "r", "Work", false, "group_root", 2, false};
  write_default("folders.list", FolderPage{{folder, FolderSnapshot{}}, "next"});
  write_default("folders.list", FolderPage{});
  write_default("folders.get", folder);
  write_default("folders.contents",
                FolderContents{folder, {{MemoFolderItem{"m"}, "mr", "Title"}, {FolderFolderItem{"c"}, "cr", {}}}, {}});
  write_default("folders.delete_preview",
                FolderDeleteImpact{"f", "r", FolderDeletePolicy::DeleteAll, "i", {ResourceVersion{"f", "r", "folder"}},
                                   {{"f"}, {"m"}, {}, {}, {"p"}, {"rep"}}, {"b"}});
  write_default("folders.delete", FolderDeleteResult{MutationResult{"op", {"f"}, std::nullopt, "committed", {}, {}},
                                                     {{"f"}, {}, {"m"}, {"c"}, {}, {}}});
  OrganizationPostconditions evidence{{folder}, {MemoSnapshot{}}, false, {MemoPreservation{}}};
  for (const char* id : {"folders.create", "folders.update", "folders.move", "folders.reorder", "memos.move"}) {
    write_default(id, FolderMutationResult{});
    write_default(id, FolderMutationResult{MutationResult{"op", {"f"}, std::nullopt, "committed", {}, {}}, evidence});
  }
  const SharedMemoPlacement placement{"m", {"s"}, {"s", "t"}, "local"};
  write_default("shared_folders.list",
                SharedFoldersSnapshot{3, "p", {{"s", "Team", true, false, {"t"}, true}}, {placement},
                                      {{"mv", "g", "running", {}, {"t"}, {}}, {"mv2", "g", "blocked", {}, {}, {"x"}}}});
  write_default("shared_folders.list", SharedFoldersSnapshot{});
  for (const char* id :
       {"memos.copy_to_shared_folder", "memos.move_to_shared_folder", "memos.cancel_shared_folder_move"}) {
    write_default(id, SharedFolderPlacementResult{});
    write_default(id, SharedFolderPlacementResult{"op", {"m"}, "mv", "g", "pending_sync", 18446744073709551615u, "p",
                                                  {placement}, {"s"}, {"t"}});
  }
  const EditorSelection selection{"sr", "text", 1, 5, "sel", 9, true};
  write_default("editor.get_selection",
                EditorDraftPage{EditorSnapshotSource::Draft,
                                "m",
                                TextLayer::Processed,
                                "r",
                                {EditorDraftSnapshot{"e", "d", "b", EditorScope::MemoModal, true, true, "c", "# A", 1,
                                                     10, 4, true, selection},
                                 EditorDraftSnapshot{}}});
  // Reports, jobs, agent runs, analysis and the assistant.
  ReportSnapshot report;
  report.report_id = "r";
  report.status = ReportStatus::Failed;
  report.error_excerpt = "boom";
  report.error_total_bytes = 4;
  results["reports.list"] = {json::to_value(ReportPage{{report, ReportSnapshot{}}, "n"}), json::to_value(ReportPage{})};
  results["reports.get"] = {json::to_value(report)};
  const ReportText result_range{"r", "v", std::nullopt, ReportContent::Result, "abc", 9, 0, 3, true, 3};
  results["reports.read"] = {json::to_value(result_range)};
  results["reports.message_read"] = {
      json::to_value(ReportText{"r", "v", 2, std::nullopt, "", 0, 0, 0, false, std::nullopt})};
  results["reports.messages"] = {
      json::to_value(ReportMessages{"r", "v", {ReportMessage{0, "user", "hi", 2, false}}, std::nullopt})};
  results["reports.mark_viewed"] = {json::to_value(ReportMutationResult{"o", "committed", report, {"r"}})};
  results["reports.delete"] = {json::to_value(ReportDeletionResult{"o", "committed", "r", 2, {"r"}})};
  const JobSubmissionResult accepted{"o", "accepted", "j", "r"};
  for (const char* id : {"agents.run", "agents.correct", "agents.cancel", "jobs.cancel", "jobs.pause", "jobs.resume",
                         "jobs.set_pinned", "assistant.send"})
    results[id] = {json::to_value(accepted)};
  JobSnapshot job;
  job.job_id = "j";
  job.kind = JobKind::Analysis;
  job.state = JobState::Completed;
  job.queue_position = 3;
  results["jobs.list"] = {json::to_value(JobPage{{job, JobSnapshot{}}, "n"}), json::to_value(JobPage{})};
  const AnalysisCompletedResult analysis{AnalysisCompletionStatus::Completed,
                                         "o",
                                         "cover",
                                         {{"m", "r", "t", TextLayer::Processed, "h", 5}},
                                         {{"in", "h", 2}},
                                         json::Json{{"summary", "s"}}};
  JobInputSnapshot task_input;
  task_input.job_id = "j";
  task_input.source_memo_id = "m";
  JobDetail detail;
  detail.snapshot = job;
  results["jobs.get"] = {json::to_value(detail)};
  detail.report_revision = "rv";
  detail.result = analysis;
  detail.task_input = task_input;
  RequestContextSnapshot captured;
  captured.job_id = "j";
  captured.document_input = CapturedTextSummary{3, "h"};
  detail.request_context = captured;
  results["jobs.get"].push_back(json::to_value(detail));
  results["jobs.result_read"] = {
      json::to_value(JobResultRead{"j", "rr", "/result", OperationResultFormat::Json, "{}", 0, 2, "h", {}, true})};
  results["jobs.input_read"] = {json::to_value(JobInputReadResult{task_input, 0, "t", "h", 1, false})};
  results["analysis.deep_analyze"] = {
      json::to_value(AnalysisResult(analysis)),
      json::to_value(AnalysisResult(AnalysisCompletedResult{AnalysisCompletionStatus::Completed, "o", "c", {}, {}, 1})),
      json::to_value(AnalysisResult(accepted))};
  const ExportSnapshot assistant_export{"e", "r", ExportFormat::Docx, "a.docx", "application/x", 9, "h", "t", 1, "d"};
  results["assistant.exports"] = {json::to_value(ExportJobPage{{ExportJobSnapshot{}}, std::nullopt})};
  results["assistant.export_get"] = {json::to_value(ExportReadResult{assistant_export, 0, 0, "", "h", true})};
  results["assistant.export_release"] = {json::to_value(ExportReleaseResult{true})};
  AssistantVoiceSnapshot voice;
  voice.voice_id = "v";
  voice.disposition = AssistantVoiceDisposition::Send;
  voice.state = AssistantVoiceState::Interrupted;
  voice.audio_rms = 0.25;
  voice.audio_duration_ms = 1500;
  results["assistant.voice_list"] = {json::to_value(AssistantVoicePage{{voice, AssistantVoiceSnapshot{}}, "n"})};
  results["assistant.voice_get"] = {json::to_value(voice)};
  results["assistant.voice_read"] = {json::to_value(AssistantVoiceText{voice, "t", 0, std::nullopt})};
  for (const char* id : {"assistant.voice_start", "assistant.voice_stop", "assistant.voice_cancel"})
    results[id] = {json::to_value(AssistantVoiceAcceptance{"o", "accepted", "v", std::nullopt}),
                   json::to_value(AssistantVoiceAcceptance{"o", "accepted", "v", "c"})};
  const AssistantChatSnapshot chat{"c", "r", "t", "a", "b", 2, "rep"};
  results["assistant.list"] = {json::to_value(AssistantChatPage{{chat, AssistantChatSnapshot{}}, std::nullopt})};
  results["assistant.get"] = {json::to_value(chat)};
  AssistantMessageSnapshot message;
  message.message_id = "m";
  message.state = ReportStatus::Active;
  results["assistant.messages"] = {json::to_value(AssistantMessagePage{chat, {message, {}}, "n"})};
  results["assistant.read"] = {json::to_value(AssistantMessageText{message, "hello", 0, 5})};
  for (const char* id : {"assistant.create", "assistant.delete"})
    results[id] = {json::to_value(AssistantMutationResult{"o", "committed", "c", "r"}),
                   json::to_value(AssistantMutationResult{"o", "committed", "c", std::nullopt})};
  const OperationStatusResponse statuses[] = {
      AssistantOperationStatusResult{AssistantMutationResult{"o", "committed", "c", "r"}, EditorDeliveryStatus::Applied},
      JobOperationStatusResult{accepted, EditorDeliveryStatus::Pending},
      AnalysisOperationStatusResult{analysis, EditorDeliveryStatus::Pending},
      ReportDeletionOperationStatusResult{ReportDeletionResult{"o", "committed", "r", 1, {"r"}},
                                          EditorDeliveryStatus::Applied},
      OperationStatusResult{MutationResult{"o", {"m"}, std::nullopt, "applied", {}, {}}, EditorDeliveryStatus::Applied,
                            std::nullopt},
      EditorOperationResult{},
  };
  for (const char* id : {"operations.get", "operations.find"})
    for (const OperationStatusResponse& status : statuses) results[id].push_back(json::to_value(status));
  return results;
}

// Types that no registered contract names: the requests and results of operations that other domains'
// builders describe, and records published inside other contracts. Their schemas are checked all the same.
const std::vector<Contract>& unregistered_contracts() {
  static const std::vector<Contract> contracts = {
      request_contract<MemoExportSource>(),
      request_contract<AnalysisSource>(),
      request_contract<PresselSource>(),
      request_contract<LinkEndpointPrecondition>(),
      result_contract<AnalysisSources>(),
      result_contract<ExactEditCommitProof>(),
      result_contract<BodyCommitProof>(),
      result_contract<ListSelectionRow>(),
      result_contract<RetainedFileRequest>(),
      result_contract<FolderChild>(),
      result_contract<FolderCreationContents>(),
      result_contract<FolderDeletePolicy>(),
      result_contract<OrganizationPostconditions>(),
      result_contract<ReferenceOccurrence>(),
      result_contract<ViewState>(),
      result_contract<NavigationTarget>(),
  };
  return contracts;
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
  // Every registered contract and every unregistered one, with the samples of its request type; those no
  // catalogued operation uses yet are checked all the same.
  std::vector<Contract> contracts(registered_contracts().begin(), registered_contracts().end());
  contracts.insert(contracts.end(), unregistered_contracts().begin(), unregistered_contracts().end());
  for (const Contract& c : contracts) {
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
    documents.push_back(schema_document(std::string(c.name), c.schema().value(), std::move(valid), std::move(invalid)));
  }

  if (const char* path = std::getenv("QUILLET_SCHEMA_DUMP")) {
    std::ofstream out(path, std::ios::binary);
    out << json::write_compact(documents);
    ASSERT_TRUE(out.good()) << path;
  }
}

}  // namespace
}  // namespace quillet::application_api_types
