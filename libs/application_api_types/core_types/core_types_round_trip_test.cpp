// The core request and result types declared on the codec: each member described, and a value comes back the
// same through every reader and writer.
#include <gtest/gtest.h>

#include "application_api_types/core_types/attachment_list_request.h"
#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/preconditions/preconditions.h"
#include "application_api_types/selections/selection_removal.h"
#include "application_api_types/shared_folders/shared_memo_placement.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

TEST(CoreTypesRoundTrip, EveryMemberDescribed) {
  using quillet::test_support::expect_round_trip;
  const MemoDocumentUpdate update{
      TextLayer::Processed, EditCandidate{{{"a", "b"}}}, {{"s1", "c"}, {"s2", std::nullopt}}};
  expect_round_trip(update);
  expect_round_trip(Candidate(ReplaceCandidate{"# A"}));
  expect_round_trip(
      SelectionRemoveManyRequest{"m", "r", {"s1"}, RelatedRemovalPolicy::Remove, {{"m2", "r2"}}, update, "k"});
  quillet::test_support::expect_names_round_trip<RelatedRemovalPolicy>();
  quillet::test_support::expect_names_round_trip<Lifecycle>();
  quillet::test_support::expect_names_round_trip<ResourceKind>();
  quillet::test_support::expect_names_round_trip<RevisionRole>();

  const ObjectCapabilities capabilities{true, true, false, true};
  const MemoSnapshot snapshot{"m",
                              "r",
                              "t",
                              "manual",
                              Lifecycle::Draft,
                              "c",
                              "e",
                              true,
                              {"t1"},
                              {"c1"},
                              "p",
                              "d",
                              SharedMemoPlacement{"m", {"f1"}, {"f1", "f2"}, "local"},
                              capabilities,
                              MemoDocumentRead{"documents.read", "documents_read", {"m", TextLayer::Processed}}};
  expect_round_trip(snapshot);
  expect_round_trip(MemoPage{{snapshot, MemoSnapshot{}}, "next"});

  expect_round_trip(ExactEditCommitProof{2, TextLayer::Processed, "r1", "r2", "d1", "d2", 3, 4});
  expect_round_trip(MutationResult{"op",
                                   {"m"},
                                   MutationMemo{"m", "r", "t", "s", Lifecycle::Draft, "e", capabilities},
                                   "ok",
                                   {DestinationMissingWarning{"f"}},
                                   {{"m", "r", "memo"}}});
  expect_round_trip(ListSelectionRow{"1",
                                     {"m", "r", TextLayer::Processed, ExportEditorSnapshot{"e", "d"}},
                                     true,
                                     "o",
                                     NotificationPrecondition{"n", "r"}});
  expect_round_trip(NotificationMutationRequest{{{"n", "r"}}, "k"});
  expect_round_trip(AttachmentListRequest{"m", 5, "c"});
}

}  // namespace
}  // namespace quillet::application_api_types
