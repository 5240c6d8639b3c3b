#include "application_api_types/processing/processing_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/processing/processing_records.h"
#include "application_api_types/queue/queue_operations.h"

namespace quillet::application_api_types {

namespace {

constexpr std::string_view kListDescription =
    "Discover retained processing executions after restart, including interrupted inputs and removed owners. "
    "Optional memo_id matches the original destination or result. Newest admissions first; undated existing "
    "records follow by identity. Pages contain no text, paths, credentials or live queue state. Read "
    "processing.status for captured choices, input versions and current execution state. Cursors bind the query; "
    "concurrent newer admissions require a fresh listing.";
constexpr std::string_view kStartDescription =
    "Process complete text/memo, exact editor_selection or uploaded audio/video through the existing queue. "
    "editor_selection requires the observed editor session, draft, selection and memo versions; input is captured "
    "completely and its result maps into that live range or an owned review. diagram uses the same retained "
    "generation worker and shared diagram instructions; its source remains available for validation/insertion "
    "without a whole-memo overwrite. captured_audio quotes capture.status.audio_input and seals that exact "
    "completed recording buffer without opening a microphone. retained_text/retained_audio reuse the versioned "
    "input from processing.status, including captured text attachments after source deletion. Every new run has a "
    "fresh identity and original receipt. Default output is a review draft; later human edits are preserved. "
    "Acceptance is not completion: observe processing.status and read all result ranges. Apply already generated "
    "output with outputs.apply to avoid rerunning a model.";
constexpr std::string_view kStatusDescription =
    "Observe one retained execution, its existing queue reference, captured processing choices/custom instruction "
    "and complete input/output descriptors. Interrupted work never automatically relaunches. To retry, pass the "
    "captured choices and an observed input version to a new processing.start request. Pending output remains "
    "readable after application failure.";
constexpr std::string_view kCancelDescription =
    "Cancel a processing execution using processing.status.queue_task as task. If already cancelled and removed "
    "from the queue, processing.status.cancellation_reference acknowledges that same cancellation without another "
    "effect. Agent jobs use agents.cancel or jobs.cancel. Uses the same durable cancellation as queue.cancel; "
    "preserves output and human work. A repeated request cannot cancel a replacement task.";
constexpr std::string_view kReadTextDescription =
    "Read complete captured input or retained generated/original output through versioned UTF-8 byte ranges. "
    "Continue next_offset until complete; range size is not a whole-document limit.";

OperationSpec processing_operation(std::string_view id, std::string_view description, std::string_view target,
                                   Effect effect, ResultKind kind, std::optional<ResourceKind> resource_kind,
                                   bool requires_idempotency) {
  return OperationSpec{id,   description,          target, effect, kind, resource_kind, MemoCitationEffect::None,
                       false, requires_idempotency};
}

}  // namespace

std::vector<OperationDescriptor> build_processing_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(5);
  descriptors.push_back(describe_operation(
      processing_operation("processing.list", kListDescription, "processing", Effect::Read,
                           ResultKind::ProcessingPage, std::nullopt, false),
      request_contract<ProcessingListRequest>(), result_contract<ProcessingPage>()));
  descriptors.push_back(describe_operation(
      processing_operation("processing.start", kStartDescription, "processing", Effect::Execute,
                           ResultKind::ProcessingAcceptance, std::nullopt, true),
      request_contract<ProcessingStartRequest>(), result_contract<ProcessingAcceptance>()));
  descriptors.push_back(describe_operation(
      processing_operation("processing.status", kStatusDescription, "processing", Effect::Read,
                           ResultKind::Processing, ResourceKind::Processing, false),
      request_contract<ProcessingRequest>(), result_contract<ProcessingSnapshot>()));
  descriptors.push_back(queue_mutation_descriptor("processing.cancel", kCancelDescription, "processing"));
  descriptors.push_back(describe_operation(
      processing_operation("processing.read_text", kReadTextDescription, "processing_text", Effect::Read,
                           ResultKind::ProcessingText, std::nullopt, false),
      request_contract<ProcessingTextReadRequest>(), result_contract<ProcessingTextReadResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
