// The registration point of the catalogue: the contracts it can publish and the builders of whole domains. A
// request or result type declared on the codec joins with one line here; an operation of the catalogue's own
// table is catalogued once both of its contracts are registered.
#include <algorithm>

#include "application_api_types/analysis/analysis_results.h"
#include "application_api_types/analysis/analysis_sources.h"
#include "application_api_types/assistant/assistant_chats.h"
#include "application_api_types/assistant/assistant_exports.h"
#include "application_api_types/assistant/assistant_operations.h"
#include "application_api_types/assistant/assistant_voice.h"
#include "application_api_types/attachments/attachment_contracts.h"
#include "application_api_types/capabilities.h"
#include "application_api_types/capture/capture_contracts.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/conflicts/conflict_operations.h"
#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/contract.h"
#include "application_api_types/core_types/document_read.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/memo_writes.h"
#include "application_api_types/core_types/page_request.h"
#include "application_api_types/core_types/write_receipts.h"
#include "application_api_types/core_types/write_requests.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/discovery/tool_search.h"
#include "application_api_types/drawings/drawing_contracts.h"
#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/exports/export_operations.h"
#include "application_api_types/exports/pressel_request.h"
#include "application_api_types/folders/folder_deletion.h"
#include "application_api_types/folders/folder_operations.h"
#include "application_api_types/folders/folder_reads.h"
#include "application_api_types/folders/folder_writes.h"
#include "application_api_types/help/help_contracts.h"
#include "application_api_types/imports/document_import.h"
#include "application_api_types/jobs/agent_requests.h"
#include "application_api_types/jobs/job_operations.h"
#include "application_api_types/jobs/job_records.h"
#include "application_api_types/labels/label_operations.h"
#include "application_api_types/labels/label_types.h"
#include "application_api_types/links/fragment_links.h"
#include "application_api_types/links/link_operations.h"
#include "application_api_types/links/link_records.h"
#include "application_api_types/links/link_requests.h"
#include "application_api_types/list_selection/list_selection.h"
#include "application_api_types/list_selection/list_selection_operations.h"
#include "application_api_types/memo_deletion/memo_deletion.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/operation_results/operation_status.h"
#include "application_api_types/notifications/notification_operations.h"
#include "application_api_types/notifications/notifications.h"
#include "application_api_types/operation_results/result_reads.h"
#include "application_api_types/options/options_contracts.h"
#include "application_api_types/outputs/output_operations.h"
#include "application_api_types/outputs/output_records.h"
#include "application_api_types/plans/plan_operations.h"
#include "application_api_types/plans/plan_request.h"
#include "application_api_types/plans/plan_requests.h"
#include "application_api_types/processing/processing_operations.h"
#include "application_api_types/processing/processing_records.h"
#include "application_api_types/queue/queue_operations.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/recovery/recovery.h"
#include "application_api_types/recovery/recovery_operations.h"
#include "application_api_types/references/reference_operations.h"
#include "application_api_types/references/reference_requests.h"
#include "application_api_types/reports/report_operations.h"
#include "application_api_types/reports/report_records.h"
#include "application_api_types/request_context/captured_context.h"
#include "application_api_types/request_context/request_context_read.h"
#include "application_api_types/resources/resource_operations.h"
#include "application_api_types/screen/screen_contracts.h"
#include "application_api_types/screen/screen_operations.h"
#include "application_api_types/selections/comment_requests.h"
#include "application_api_types/selections/selection_actions.h"
#include "application_api_types/selections/selection_operations.h"
#include "application_api_types/selections/selection_records.h"
#include "application_api_types/selections/selection_removal.h"
#include "application_api_types/self_description.h"
#include "application_api_types/semantic_search/semantic_search.h"
#include "application_api_types/shared_folders/shared_folder_operations.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "application_api_types/shared_folders/shared_folders_request.h"
#include "application_api_types/uploads/upload_contracts.h"
#include "application_api_types/views/view_actions.h"
#include "application_api_types/views/view_operations.h"
#include "application_api_types/views/view_requests.h"

namespace quillet::application_api_types {

namespace {

// The two self-description contracts are written by hand (their roots are "anyOf" two alternatives); they are
// kept like the declared ones: generated on the first read, then shared.
nlohmann::json fresh_schema_request() { return finish_root_contract(schema_request_contract()); }
nlohmann::json fresh_schema_response() { return finish_root_contract(schema_response_contract()); }
const SchemaDocument& published_schema_request() {
  static const SchemaDocument schema{fresh_schema_request()};
  return schema;
}
const SchemaDocument& published_schema_response() {
  static const SchemaDocument schema{fresh_schema_response()};
  return schema;
}

}  // namespace

std::span<const Contract> registered_contracts() {
  static const std::vector<Contract> contracts = [] {
    std::vector<Contract> all = {
        request_contract<Empty>(),
        Contract{"SchemaRequest", &published_schema_request, &normalise_schema_request, &fresh_schema_request},
        Contract{"SchemaResponse", &published_schema_response, nullptr, &fresh_schema_response},
        request_contract<OperationRequest>(),
        request_contract<OperationKeyRequest>(),
        result_contract<AppConnectionIdentity>(),
        result_contract<AppCapabilities>(),
        request_contract<ToolSearchRequest>(),
        result_contract<ToolSearchPage>(),
        result_contract<ToolDomains>(),
        request_contract<HelpSearchRequest>(),
        result_contract<HelpSearchPage>(),
        request_contract<HelpReadRequest>(),
        result_contract<HelpReadResult>(),
        request_contract<MemoQueryRequest>(),
        request_contract<MemoCountRequest>(),
        result_contract<MemoCount>(),
        result_contract<MemoPage>(),
        request_contract<PageRequest>(),
        request_contract<MemoRequest>(),
        result_contract<MemoSnapshot>(),
        request_contract<DocumentRequest>(),
        request_contract<RangeRequest>(),
        result_contract<DocumentSnapshot>(),
        request_contract<ValidateRequest>(),
        result_contract<ValidationResult>(),
        request_contract<EditRequest>(),
        result_contract<DocumentEditResult>(),
        request_contract<ReplaceRequest>(),
        result_contract<DocumentWriteResult>(),
        request_contract<CreateRequest>(),
        request_contract<UpdateRequest>(),
        request_contract<DuplicateRequest>(),
        request_contract<MutationRequest>(),
        request_contract<PinRequest>(),
        result_contract<MutationResult>(),
        result_contract<MemoUpdateResult>(),
        request_contract<DraftCommitRequest>(),
        request_contract<TextLayerSelectRequest>(),
        result_contract<TextLayerSelectionResult>(),
        request_contract<OperationResultReadRequest>(),
        result_contract<OperationResultRead>(),
        request_contract<SemanticSearchRequest>(),
        result_contract<SemanticSearchPage>(),
        request_contract<RequestContextReadRequest>(),
        result_contract<RequestContextReadResult>(),
        request_contract<EditorReadRequest>(),
        result_contract<EditorDraftPage>(),
        request_contract<EditorApplyRequest>(),
        request_contract<EditorSaveRequest>(),
        result_contract<EditorOperationResult>(),
        request_contract<MemoDeletePreviewRequest>(),
        result_contract<MemoDeleteImpact>(),
        request_contract<MemoDeleteManyRequest>(),
        result_contract<MemoDeleteManyResult>(),
        request_contract<ProcessingListRequest>(),
        request_contract<ProcessingStartRequest>(),
        request_contract<ProcessingRequest>(),
        request_contract<ProcessingTextReadRequest>(),
        result_contract<ProcessingPage>(),
        result_contract<ProcessingAcceptance>(),
        result_contract<ProcessingSnapshot>(),
        result_contract<ProcessingTextReadResult>(),
        request_contract<QueueMutationRequest>(),
        result_contract<QueueControlResult>(),
        request_contract<CaptureStartRequest>(),
        request_contract<CaptureStopRequest>(),
        request_contract<CaptureConfigureRequest>(),
        request_contract<CaptureStatusRequest>(),
        result_contract<CaptureAcceptance>(),
        result_contract<CaptureStatus>(),
        request_contract<MemoOptionsUpdateRequest>(),
        request_contract<PlanOptionsUpdateRequest>(),
        request_contract<AgentActiveRequest>(),
        result_contract<MemoOptions>(),
        result_contract<PlanOptions>(),
        request_contract<DrawingSaveRequest>(),
        request_contract<DrawingExportRequest>(),
        result_contract<DrawingScenePage>(),
        request_contract<QueuePageRequest>(),
        request_contract<QueueTaskRequest>(),
        request_contract<QueuePinRequest>(),
        request_contract<QueueRunNowRequest>(),
        result_contract<QueuePage>(),
        result_contract<QueueTaskSnapshot>(),
        request_contract<ModelSlotsAddRequest>(),
        request_contract<ModelSlotsRemoveRequest>(),
        result_contract<ModelResourcesPage>(),
        result_contract<ModelResourceAcceptance>(),
        result_contract<ModelResourceOperation>(),
        request_contract<OutputListRequest>(),
        request_contract<OutputRequest>(),
        request_contract<OutputTextReadRequest>(),
        request_contract<OutputApplyRequest>(),
        result_contract<OutputPage>(),
        result_contract<OutputSnapshot>(),
        result_contract<ExportJobPage>(),
        request_contract<AttachmentListRequest>(),
        request_contract<AttachmentReadRequest>(),
        request_contract<AttachmentExportRequest>(),
        request_contract<AttachmentRemoveRequest>(),
        request_contract<AttachmentRemoveManyRequest>(),
        result_contract<AttachmentPage>(),
        result_contract<AttachmentReadResult>(),
        result_contract<AttachmentRemoveResult>(),
        result_contract<AttachmentRemoveManyResult>(),
        result_contract<ExportJobSnapshot>(),
        request_contract<UploadBeginRequest>(),
        request_contract<UploadRequest>(),
        request_contract<UploadWriteRequest>(),
        request_contract<UploadCancelRequest>(),
        request_contract<UploadCommitRequest>(),
        result_contract<UploadSnapshot>(),
        request_contract<DocumentImportRequest>(),
        result_contract<DocumentImportResult>(),
        request_contract<PresselRequest>(),
        request_contract<ExportJobRequest>(),
        request_contract<ExportListRequest>(),
        request_contract<ExportReadRequest>(),
        result_contract<ExportSnapshot>(),
        result_contract<ExportReadResult>(),
        result_contract<ExportReleaseResult>(),
        request_contract<PlanPageRequest>(),
        result_contract<PlanPage>(),
        request_contract<PlanRequest>(),
        result_contract<PlanSnapshot>(),
        request_contract<PlanCreateRequest>(),
        request_contract<PlanUpdateRequest>(),
        request_contract<PlanMutationRequest>(),
        request_contract<PlanOccurrencesRequest>(),
        result_contract<PlanOccurrences>(),
        request_contract<PlanCompletionRequest>(),
        result_contract<PlanMutationResult>(),
        result_contract<LabelPage>(),
        request_contract<LabelRequest>(),
        result_contract<LabelSnapshot>(),
        request_contract<LabelCreateRequest>(),
        request_contract<LabelUpdateRequest>(),
        request_contract<LabelDeleteRequest>(),
        result_contract<LabelMutationResult>(),
        request_contract<AssignmentRequest>(),
        request_contract<FolderPageRequest>(),
        result_contract<FolderPage>(),
        request_contract<FolderRequest>(),
        result_contract<FolderSnapshot>(),
        request_contract<FolderContentsRequest>(),
        result_contract<FolderContents>(),
        request_contract<FolderCreateRequest>(),
        result_contract<FolderMutationResult>(),
        request_contract<FolderDeletePreviewRequest>(),
        result_contract<FolderDeleteImpact>(),
        request_contract<FolderDeleteRequest>(),
        result_contract<FolderDeleteResult>(),
        request_contract<FolderUpdateRequest>(),
        request_contract<FolderMoveRequest>(),
        request_contract<FolderReorderRequest>(),
        request_contract<MemoMoveRequest>(),
        request_contract<SharedFoldersRequest>(),
        result_contract<SharedFoldersSnapshot>(),
        request_contract<SharedFolderCopyRequest>(),
        request_contract<SharedFolderMoveRequest>(),
        request_contract<SharedFolderMoveCancelRequest>(),
        result_contract<SharedFolderPlacementResult>(),
        request_contract<SelectionPageRequest>(),
        result_contract<SelectionPage>(),
        request_contract<SelectionRequest>(),
        result_contract<SelectionSnapshot>(),
        request_contract<SelectionActionRequest>(),
        request_contract<SelectionUpdateRequest>(),
        request_contract<SelectionRemoveRequest>(),
        request_contract<SelectionRemoveManyRequest>(),
        request_contract<CommentAddRequest>(),
        request_contract<CommentSetRequest>(),
        request_contract<CommentRemoveRequest>(),
        result_contract<SelectionMutationResult>(),
        request_contract<LinkPageRequest>(),
        result_contract<LinkPage>(),
        request_contract<LinkCreateRequest>(),
        request_contract<LinkCreateManyRequest>(),
        request_contract<FragmentLinkCreateRequest>(),
        result_contract<FragmentLinkResult>(),
        request_contract<LinkRemoveRequest>(),
        request_contract<LinkRemoveManyRequest>(),
        request_contract<ReferenceRequest>(),
        result_contract<ResolvedReference>(),
        request_contract<ReferenceListRequest>(),
        result_contract<ReferencePage>(),
        request_contract<MemoNeighborsRequest>(),
        result_contract<MemoNeighbors>(),
        result_contract<OperationStatusResponse>(),
        request_contract<AnalysisRequest>(),
        result_contract<AnalysisResult>(),
        request_contract<ReportPageRequest>(),
        result_contract<ReportPage>(),
        request_contract<ReportRequest>(),
        result_contract<ReportSnapshot>(),
        request_contract<ReportTextRequest>(),
        result_contract<ReportText>(),
        request_contract<ReportMessagesRequest>(),
        result_contract<ReportMessages>(),
        request_contract<ReportMessageTextRequest>(),
        request_contract<ReportMutationRequest>(),
        result_contract<ReportMutationResult>(),
        result_contract<ReportDeletionResult>(),
        request_contract<AgentRunRequest>(),
        request_contract<AgentCorrectionRequest>(),
        result_contract<JobSubmissionResult>(),
        request_contract<JobPageRequest>(),
        result_contract<JobPage>(),
        request_contract<JobRequest>(),
        result_contract<JobDetail>(),
        request_contract<JobResultReadRequest>(),
        result_contract<JobResultRead>(),
        request_contract<JobInputReadRequest>(),
        result_contract<JobInputReadResult>(),
        request_contract<JobMutationRequest>(),
        request_contract<JobPinRequest>(),
        request_contract<AssistantExportsRequest>(),
        request_contract<AssistantExportReadRequest>(),
        request_contract<AssistantExportReleaseRequest>(),
        request_contract<AssistantVoiceListRequest>(),
        result_contract<AssistantVoicePage>(),
        request_contract<AssistantVoiceStartRequest>(),
        result_contract<AssistantVoiceAcceptance>(),
        request_contract<AssistantVoiceRequest>(),
        result_contract<AssistantVoiceSnapshot>(),
        request_contract<AssistantVoiceReadRequest>(),
        result_contract<AssistantVoiceText>(),
        request_contract<AssistantVoiceControlRequest>(),
        result_contract<AssistantChatPage>(),
        request_contract<AssistantChatRequest>(),
        result_contract<AssistantChatSnapshot>(),
        request_contract<AssistantMessagesRequest>(),
        result_contract<AssistantMessagePage>(),
        request_contract<AssistantReadRequest>(),
        result_contract<AssistantMessageText>(),
        request_contract<AssistantCreateRequest>(),
        result_contract<AssistantMutationResult>(),
        request_contract<AssistantSendRequest>(),
        request_contract<AssistantDeleteRequest>(),
        request_contract<NotificationGetRequest>(),
        result_contract<NotificationSnapshot>(),
        request_contract<NotificationListRequest>(),
        result_contract<NotificationPage>(),
        request_contract<NotificationMutationRequest>(),
        result_contract<NotificationMutationResult>(),
        request_contract<RecoveryListRequest>(),
        result_contract<RecoveryPage>(),
        request_contract<RecoveryGetRequest>(),
        result_contract<RetainedDraftSnapshot>(),
        request_contract<RecoveryReadRequest>(),
        result_contract<RecoveryText>(),
        request_contract<RecoveryDiscardRequest>(),
        result_contract<RecoveryDiscardResult>(),
        request_contract<RecoveryContinueRequest>(),
        request_contract<ConflictListRequest>(),
        result_contract<ConflictPage>(),
        request_contract<ConflictGetRequest>(),
        result_contract<ConflictSnapshot>(),
        request_contract<ConflictReadRequest>(),
        result_contract<ConflictText>(),
        request_contract<ConflictAttachmentListRequest>(),
        result_contract<ConflictAttachmentPage>(),
        request_contract<ConflictAssetReadRequest>(),
        result_contract<ConflictAssetReadResult>(),
        request_contract<ConflictPreviewRequest>(),
        result_contract<ConflictPreview>(),
        request_contract<ConflictResolveRequest>(),
        result_contract<ConflictResolveResult>(),
        request_contract<ListSelectionScopesRequest>(),
        result_contract<ListSelectionScopesPage>(),
        request_contract<ListSelectionGetRequest>(),
        result_contract<ListSelectionPage>(),
        request_contract<ListSelectionChoicesRequest>(),
        result_contract<ListSelectionChoicesPage>(),
        request_contract<ListSelectionUpdateRequest>(),
        result_contract<ListSelectionOperationResult>(),
        request_contract<AppContextRequest>(),
        result_contract<AppContextSnapshot>(),
        request_contract<ScreenDocumentRequest>(),
        result_contract<VisibleMarkdownPage>(),
        request_contract<ScreenCaptureRequest>(),
        result_contract<ScreenCaptureResult>(),
        request_contract<NavigationOpenRequest>(),
        request_contract<ViewsListRequest>(),
        result_contract<ViewsPage>(),
        request_contract<ViewGetRequest>(),
        result_contract<ViewSnapshot>(),
        request_contract<ViewUpdateRequest>(),
        result_contract<ViewOperationResult>(),
    };
    std::sort(all.begin(), all.end(), [](const Contract& a, const Contract& b) { return a.name < b.name; });
    return all;
  }();
  return contracts;
}

std::span<const DomainBuilder> domain_builders() {
  static constexpr DomainBuilder kBuilders[] = {
      &build_help_operations,    &build_memo_deletion_operations, &build_plan_operations,
      &build_processing_operations, &build_capture_operations,  &build_options_operations,
      &build_report_operations,  &build_job_operations,           &build_assistant_operations,
      &build_drawing_operations, &build_queue_operations,         &build_resource_operations,
      &build_output_operations,  &build_export_operations,        &build_upload_operations,
      &build_attachment_operations, &build_label_operations,      &build_selection_operations,
      &build_link_operations,       &build_reference_operations,  &build_conflict_operations,
      &build_recovery_operations,   &build_notification_operations, &build_list_selection_operations,
      &build_screen_operations,     &build_view_operations,       &build_folder_operations,
      &build_shared_folder_operations,
  };
  return kBuilders;
}

}  // namespace quillet::application_api_types
