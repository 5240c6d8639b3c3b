// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/documents/dialect_report.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/recovery/recovery.h"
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
  quillet::test_support::expect_round_trip(RetainedDraftSnapshot{});
  quillet::test_support::expect_round_trip(RecoveryPage{});
  quillet::test_support::expect_round_trip(RecoveryText{});
  quillet::test_support::expect_round_trip(RecoveryReadRequest{});
  quillet::test_support::expect_round_trip(RenderedSelection{});
  quillet::test_support::expect_round_trip(DialectReport{});
}

}  // namespace
}  // namespace quillet::application_api_types
