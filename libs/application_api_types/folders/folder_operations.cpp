#include "application_api_types/folders/folder_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/folders/folder_deletion.h"
#include "application_api_types/folders/folder_reads.h"
#include "application_api_types/folders/folder_writes.h"

namespace quillet::application_api_types {

namespace {

OperationSpec folder_read_spec(std::string_view id, std::string_view description, ResultKind result) {
  return OperationSpec{
      id, description, "folder", Effect::Read, result, ResourceKind::Folder, MemoCitationEffect::None, false, false};
}

// A write's citation effect comes from the shared table.
OperationSpec folder_write_spec(std::string_view id, std::string_view description, std::string_view target) {
  return OperationSpec{id, description, target, Effect::Write, ResultKind::Mutation, std::nullopt, std::nullopt,
                       true, true};
}

}  // namespace

std::vector<OperationDescriptor> build_folder_operations() {
  const Contract mutation_result = result_contract<FolderMutationResult>();
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(10);
  descriptors.push_back(describe_operation(
      folder_read_spec("folders.list",
                       "List logical folders with pagination and optional parent/name filters. Read the virtual top "
                       "level with folders.get(group_root).",
                       ResultKind::FolderPage),
      request_contract<FolderPageRequest>(), result_contract<FolderPage>()));
  descriptors.push_back(describe_operation(
      folder_read_spec("folders.get",
                       "Read folder metadata, parent, child count and membership revision. Content is paginated "
                       "separately; group_root is the virtual top level.",
                       ResultKind::Folder),
      request_contract<FolderRequest>(), result_contract<FolderSnapshot>()));
  descriptors.push_back(describe_operation(
      folder_read_spec("folders.contents",
                       "Read ordered child identities and current revisions. The virtual top level lists folders; "
                       "unfiled memos remain available through memos.list.",
                       ResultKind::FolderContents),
      request_contract<FolderContentsRequest>(), result_contract<FolderContents>()));
  descriptors.push_back(describe_operation(
      folder_write_spec("folders.create",
                        "Create a logical folder under a versioned parent, optionally moving initial contents in the "
                        "same commit. Initial members require their versions and exact source parent versions. "
                        "Insertion position is after removing those members. No filesystem paths.",
                        "folder"),
      request_contract<FolderCreateRequest>(), mutation_result));
  descriptors.push_back(describe_operation(
      folder_read_spec("folders.delete_preview",
                       "Preview one of the four native recursive deletion policies, affected versions, retained "
                       "reports and blocked memo jobs. Read again after any change.",
                       ResultKind::FolderDeleteImpact),
      request_contract<FolderDeletePreviewRequest>(), result_contract<FolderDeleteImpact>()));
  descriptors.push_back(describe_operation(
      folder_write_spec("folders.delete",
                        "Recoverably delete a folder using both the observed folder revision and exact policy impact "
                        "revision. Keep contents, delete recursive memos, delete subfolders, or delete both. Rejects "
                        "root, dirty affected editors and active jobs; retains report history.",
                        "folders"),
      request_contract<FolderDeleteRequest>(), result_contract<FolderDeleteResult>()));
  descriptors.push_back(describe_operation(
      folder_write_spec("folders.update",
                        "Rename a logical folder or change its single-document view. Explicit clearing restores its "
                        "automatic name; membership stays unchanged.",
                        "folder"),
      request_contract<FolderUpdateRequest>(), mutation_result));
  descriptors.push_back(describe_operation(
      folder_write_spec("folders.move",
                        "Atomically move one folder using its revision and the destination version. Omit source to "
                        "determine its current parent inside the transaction; an explicit source adds a "
                        "parent/version guard. Rejects cycles and root movement; preserves logical links.",
                        "folders"),
      request_contract<FolderMoveRequest>(), mutation_result));
  descriptors.push_back(describe_operation(
      folder_write_spec("folders.reorder",
                        "Set the complete child order using current child and parent revisions. Every existing child "
                        "must occur exactly once; membership is preserved.",
                        "folder"),
      request_contract<FolderReorderRequest>(), mutation_result));
  descriptors.push_back(describe_operation(
      folder_write_spec(
          "memos.move",
          "Atomically move the exact versioned saved-memo set under a versioned destination folder. Omit sources to "
          "determine current parents in the transaction; a nonempty sources list guards their exact set/versions. "
          "group_root means Unfiled. Optional index orders the set inside a named folder after removing its "
          "members; omitted index retains current prepend behavior. Logical links and working editor text are "
          "retained. Returns every final source/parent version, including already-placed sources; affected_ids "
          "names actual changes.",
          "saved_memos"),
      request_contract<MemoMoveRequest>(), mutation_result));
  return descriptors;
}

}  // namespace quillet::application_api_types
