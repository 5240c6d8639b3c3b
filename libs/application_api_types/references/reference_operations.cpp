#include "application_api_types/references/reference_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/references/reference_requests.h"

namespace quillet::application_api_types {

namespace {

// Every operation here is a read that cites the memo it reads.
OperationSpec memo_read_spec(std::string_view id, std::string_view description, std::string_view target,
                             ResultKind result) {
  return OperationSpec{id,    description, target, Effect::Read, result, ResourceKind::Memo,
                       MemoCitationEffect::Read, false, false};
}

}  // namespace

std::vector<OperationDescriptor> build_reference_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(3);
  descriptors.push_back(describe_operation(
      memo_read_spec("references.resolve",
                     "Resolve a complete inline reference such as [[memo:ENCODED_ID]], [[agent:ENCODED_REPORT_ID]] or "
                     "[[reminder:ENCODED_PLAN_ID@YYYY-MM-DD]] to its current live title, type, owner and navigation "
                     "identity. Does not access Trash or create a relationship.",
                     "live_reference", ResultKind::Reference),
      request_contract<ReferenceRequest>(), result_contract<ResolvedReference>()));
  descriptors.push_back(describe_operation(
      memo_read_spec("references.list",
                     "Page inline references in a live memo layer, or incoming memo/report references to that memo. "
                     "Code and escaped links are ignored. UTF-8 ranges refer to the returned owner's revision. "
                     "References are separate from links.list logical relationships.",
                     "live_memo", ResultKind::ReferencePage),
      request_contract<ReferenceListRequest>(), result_contract<ReferencePage>()));
  descriptors.push_back(describe_operation(
      memo_read_spec("memos.neighbors",
                     "Read the actual containing folder and ordered sibling memos/folders, including unfiled saved "
                     "siblings. Draft destination intent is not membership; drafts have no siblings until Save. "
                     "Continue with folders.contents to browse another folder.",
                     "live_memo", ResultKind::MemoNeighbors),
      request_contract<MemoNeighborsRequest>(), result_contract<MemoNeighbors>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
