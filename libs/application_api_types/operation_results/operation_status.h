// The status of an earlier operation, as operations.get and operations.find answer it: the durable receipt of a
// completed operation with the separate status of its delivery to the open editors, or the live status of an
// editor operation. The answer is one of the domains' status records, written without a tag; a reader takes the
// first record, in the union's order, that the object satisfies.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "application_api_types/analysis/analysis_results.h"
#include "application_api_types/assistant/assistant_chats.h"
#include "application_api_types/assistant/assistant_voice.h"
#include "application_api_types/capture/capture_contracts.h"
#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/drawings/drawing_contracts.h"
#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/editor/editor_target.h"
#include "application_api_types/imports/document_import.h"
#include "application_api_types/jobs/job_submission.h"
#include "application_api_types/list_selection/list_selection.h"
#include "application_api_types/processing/processing_records.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/recovery/recovery.h"
#include "application_api_types/reports/report_records.h"
#include "application_api_types/resources/resource_operations.h"
#include "application_api_types/shared_folders/shared_folder_operation_status.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "application_api_types/uploads/retained_file_request.h"
#include "application_api_types/uploads/upload_contracts.h"
#include "application_api_types/views/state/view_operation_result.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A domain's result with its fields at the top level and, beside them, how its delivery to the open editors
// went. Open.
template <class Result>
struct DeliveredResult {
  Result result;
  EditorDeliveryStatus editor_delivery = EditorDeliveryStatus::Pending;
  bool operator==(const DeliveredResult&) const = default;
};

// As DeliveredResult, with the closed request a file operation was made from (left out when none).
template <class Result>
struct DeliveredFileResult {
  Result result;
  EditorDeliveryStatus editor_delivery = EditorDeliveryStatus::Pending;
  std::optional<RetainedFileRequest> original_request;
  bool operator==(const DeliveredFileResult&) const = default;
};

// As DeliveredResult, but closed: a member that neither the result nor the wrapper names keeps the object from
// being this record.
template <class Result>
struct DeliveredExactResult {
  Result result;
  EditorDeliveryStatus editor_delivery = EditorDeliveryStatus::Pending;
  bool operator==(const DeliveredExactResult&) const = default;
};

// A conflict resolution's receipt; closed like DeliveredExactResult. The result holds an error record without an
// equality of its own, so two receipts compare by what they write.
struct ConflictOperationStatusResult {
  ConflictResolveResult result;
  EditorDeliveryStatus editor_delivery = EditorDeliveryStatus::Pending;
  bool operator==(const ConflictOperationStatusResult& other) const;
};

using RecoveryDiscardOperationStatusResult = DeliveredExactResult<RecoveryDiscardResult>;
using AssistantOperationStatusResult = DeliveredResult<AssistantMutationResult>;
using AssistantVoiceOperationStatusResult = DeliveredResult<AssistantVoiceAcceptance>;
using ImportOperationStatusResult = DeliveredFileResult<DocumentImportResult>;
using AnalysisOperationStatusResult = DeliveredResult<AnalysisCompletedResult>;
using JobOperationStatusResult = DeliveredResult<JobSubmissionResult>;
using QueueControlStatusResult = DeliveredResult<QueueControlResult>;
using ModelResourceAcceptanceStatus = DeliveredResult<ModelResourceAcceptance>;
using CaptureAcceptanceStatus = DeliveredResult<CaptureAcceptance>;
using ProcessingAcceptanceStatus = DeliveredResult<ProcessingAcceptance>;
// A drawing save's receipt: the save's answer (the memo write with the saved drawing's attachment, all at the top
// level) and the delivery status.
using DrawingOperationStatusResult = DeliveredResult<DrawingSaveResult>;
using ReportDeletionOperationStatusResult = DeliveredResult<ReportDeletionResult>;
using ReportOperationStatusResult = DeliveredResult<ReportMutationResult>;
// The receipt of a persisted memo, document or draft write.
using OperationStatusResult = DeliveredFileResult<MutationResult>;

const core::json::RecordSpec& describe(const ConflictOperationStatusResult*);
const core::json::RecordSpec& describe(const RecoveryDiscardOperationStatusResult*);
const core::json::RecordSpec& describe(const AssistantOperationStatusResult*);
const core::json::RecordSpec& describe(const AssistantVoiceOperationStatusResult*);
const core::json::RecordSpec& describe(const ImportOperationStatusResult*);
const core::json::RecordSpec& describe(const AnalysisOperationStatusResult*);
const core::json::RecordSpec& describe(const JobOperationStatusResult*);
const core::json::RecordSpec& describe(const QueueControlStatusResult*);
const core::json::RecordSpec& describe(const ModelResourceAcceptanceStatus*);
const core::json::RecordSpec& describe(const CaptureAcceptanceStatus*);
const core::json::RecordSpec& describe(const ProcessingAcceptanceStatus*);
const core::json::RecordSpec& describe(const DrawingOperationStatusResult*);
const core::json::RecordSpec& describe(const ReportDeletionOperationStatusResult*);
const core::json::RecordSpec& describe(const ReportOperationStatusResult*);
const core::json::RecordSpec& describe(const OperationStatusResult*);

// An upload's receipt: the upload snapshot carries no operation id, so the receipt writes its own first. Open.
struct UploadOperationStatusResult {
  std::string operation_id;
  UploadSnapshot upload;
  EditorDeliveryStatus editor_delivery = EditorDeliveryStatus::Pending;
  std::optional<RetainedFileRequest> original_request;
  bool operator==(const UploadOperationStatusResult&) const = default;
};
const core::json::RecordSpec& describe(const UploadOperationStatusResult*);


// The members in the order a reader tries them. An object that fits two members is read as the earlier one, so
// the closed records come ahead of the open ones whose keys they include, and the catch-all memo write receipt
// comes last among the delivered records.
using OperationStatusResponse =
    std::variant<SharedFolderOperationStatus, AssistantOperationStatusResult, AssistantVoiceOperationStatusResult,
                 ConflictOperationStatusResult, RecoveryDiscardOperationStatusResult, ImportOperationStatusResult,
                 UploadOperationStatusResult, DrawingOperationStatusResult, ViewOperationResult,
                 ListSelectionOperationResult, AnalysisOperationStatusResult, JobOperationStatusResult,
                 QueueControlStatusResult, ModelResourceAcceptanceStatus, CaptureAcceptanceStatus,
                 ProcessingAcceptanceStatus, ReportDeletionOperationStatusResult, ReportOperationStatusResult,
                 OperationStatusResult, EditorOperationResult>;
const core::json::UntaggedSpec& describe(const OperationStatusResponse*);

}  // namespace quillet::application_api_types
