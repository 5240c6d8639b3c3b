// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "application_api_types/capabilities.h"
#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/discovery/operation_guidance.h"
#include "application_api_types/documents/dialect_report.h"
#include "application_api_types/folders/folder_records.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/preconditions/preconditions.h"
#include "application_api_types/recovery/recovery.h"
#include "application_api_types/references/reference_records.h"
#include "application_api_types/result_contract/result_contract.h"
#include "application_api_types/self_description.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "application_api_types/text_layer.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::test_support::expect_names_round_trip<TextLayer>();
  quillet::test_support::expect_names_round_trip<MemoQueryKind>();
  quillet::test_support::expect_names_round_trip<ConflictContentPart>();
  quillet::test_support::expect_round_trip(MemoQueryFilters{});
  quillet::test_support::expect_round_trip(MemoQueryRequest{});
  quillet::test_support::expect_round_trip(MemoCountRequest{});
  quillet::test_support::expect_round_trip(AllScope{});
  quillet::test_support::expect_round_trip(LocalScope{});
  quillet::test_support::expect_round_trip(FoldersScope{});
  quillet::test_support::expect_round_trip(SharedFolderScope{});
  quillet::test_support::expect_round_trip(ConflictGetRequest{});
  quillet::test_support::expect_round_trip(ConflictReadRequest{});
  quillet::test_support::expect_round_trip(ConflictVariant{});
  quillet::test_support::expect_round_trip(ConflictSnapshot{});
  quillet::test_support::expect_names_round_trip<ConflictSource>();
  quillet::test_support::expect_names_round_trip<ConflictDocumentKind>();
  quillet::test_support::expect_names_round_trip<ConflictChoiceKind>();
  quillet::test_support::expect_names_round_trip<ConflictSide>();
  quillet::test_support::expect_round_trip(ConflictOwner{});
  quillet::test_support::expect_names_round_trip<ConflictVariantSource>();
  quillet::test_support::expect_names_round_trip<ConflictKind>();
  quillet::test_support::expect_round_trip(ConflictDeletionGroup{});
  quillet::test_support::expect_round_trip(ConflictAttachmentListRequest{});
  quillet::test_support::expect_round_trip(ConflictAssetReadRequest{});
  quillet::test_support::expect_round_trip(ConflictChoice{TakeRemoteChoice{"v"}});
  quillet::test_support::expect_round_trip(ConflictChoice{MergeChoice{}});
  quillet::test_support::expect_round_trip(ConflictDecision{});
  quillet::test_support::expect_round_trip(ConflictPreviewRequest{});
  quillet::test_support::expect_round_trip(ConflictImpact{});
  quillet::test_support::expect_round_trip(ConflictPreview{});
  quillet::test_support::expect_round_trip(RetainedDraftSnapshot{});
  quillet::test_support::expect_round_trip(RecoveryPage{});
  quillet::test_support::expect_round_trip(RecoveryText{});
  quillet::test_support::expect_round_trip(RecoveryReadRequest{});
  quillet::test_support::expect_round_trip(RenderedSelection{});
  quillet::test_support::expect_round_trip(DialectReport{});
  quillet::test_support::expect_round_trip(FolderSnapshot{});
  quillet::test_support::expect_round_trip(FolderChild{});
  quillet::test_support::expect_round_trip(FolderChild{FolderFolderItem{"f"}, "r", "t"});
  quillet::test_support::expect_names_round_trip<ReferenceDirection>();
  quillet::test_support::expect_round_trip(ReferenceOccurrence{});
  quillet::test_support::expect_round_trip(
      ReferenceOccurrence{AgentReferenceOwner{"r", "m"}, "v", "[[agent:r]]", AgentReferenceTarget{"r"}, 1, 11});
}

TEST(DeclaredTypes, CatalogueTypesRoundTrip) {
  quillet::test_support::expect_names_round_trip<Effect>();
  quillet::test_support::expect_names_round_trip<ResultKind>();
  quillet::test_support::expect_names_round_trip<MemoCitationEffect>();
  quillet::test_support::expect_names_round_trip<ResourceKind>();
  quillet::test_support::expect_names_round_trip<RevisionRole>();
  quillet::test_support::expect_round_trip(Empty{});
  quillet::test_support::expect_round_trip(SchemaRequestSingle{"memos.count"});
  quillet::test_support::expect_round_trip(SchemaRequestBatch{{"memos.count", "memos.get"}});
  quillet::test_support::expect_round_trip(OperationRequest{"op-1"});
  quillet::test_support::expect_round_trip(OperationKeyRequest{"memos.update", "key"});
  quillet::test_support::expect_round_trip(AppConnectionIdentity{2, "profile", "instance"});
  quillet::test_support::expect_round_trip(ApiLimits{1, 2, 3, 4});
  quillet::test_support::expect_round_trip(ResourcePrecondition{ResourceKind::Plan, "/plan_id", "/expected_revision",
                                                                RevisionRole::Options, "/owner/memo_id"});
  quillet::test_support::expect_round_trip(
      OperationGuidance{"memos", "use", {"memo"}, {"memos.get"}, {nlohmann::json{{"memo_id", "observed-memo-id"}}}});
}

}  // namespace
}  // namespace quillet::application_api_types
