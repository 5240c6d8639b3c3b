#include "application_api_types/outputs/output_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/outputs/output_records.h"

namespace quillet::application_api_types {

std::vector<OperationDescriptor> build_output_operations() {
  constexpr std::string_view kListDescription =
      "Discover retained capture/processing results after restart or owner deletion, newest completions first. "
      "Filter by application state and/or original/result memo. This lists task artifacts, not deleted memo bodies "
      "or Trash. No model is invoked. Read outputs.get for the observed output version before applying. Cursors "
      "bind the query; concurrent newer results require a fresh listing.";
  constexpr std::string_view kGetDescription =
      "Read retained generated/original output for a capture or processing session, including output that could "
      "not be applied. This does not rerun a model or restart a microphone.";
  constexpr std::string_view kReadTextDescription =
      "Read retained generated or original text in complete versioned UTF-8 ranges. The result processing_id "
      "identifies the producing session, including a capture session. Continue next_offset until all bytes are "
      "read.";
  constexpr std::string_view kApplyDescription =
      "Apply a retained pending result without invoking a model. guarded_owner uses its immutable admission "
      "revision; changed/deleted/dirty owners produce a separate review draft. review_draft explicitly keeps the "
      "original untouched. The original receipt and result commit together; retries never recreate a deleted "
      "result or overwrite later human work.";
  const auto read = [](std::string_view id, std::string_view description, ResultKind kind,
                       std::optional<ResourceKind> resource) {
    return OperationSpec{id,   description, "outputs", Effect::Read, kind, resource, MemoCitationEffect::None,
                         false, false};
  };
  // The citation effect of the write is left to memo_citation_effect_for.
  const OperationSpec apply{"outputs.apply", kApplyDescription, "outputs",    Effect::Write, ResultKind::Mutation,
                            std::nullopt,    std::nullopt,      true,         true};
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(4);
  descriptors.push_back(
      describe_operation(read("outputs.list", kListDescription, ResultKind::ProcessingOutputPage, std::nullopt),
                         request_contract<OutputListRequest>(), result_contract<OutputPage>()));
  descriptors.push_back(describe_operation(
      read("outputs.get", kGetDescription, ResultKind::ProcessingOutput, ResourceKind::ProcessingOutput),
      request_contract<OutputRequest>(), result_contract<OutputSnapshot>()));
  descriptors.push_back(
      describe_operation(read("outputs.read_text", kReadTextDescription, ResultKind::ProcessingText, std::nullopt),
                         request_contract<OutputTextReadRequest>(), result_contract<ProcessingTextReadResult>()));
  descriptors.push_back(
      describe_operation(apply, request_contract<OutputApplyRequest>(), result_contract<MutationResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
