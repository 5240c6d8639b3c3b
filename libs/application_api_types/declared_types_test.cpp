// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/documents/dialect_report.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/recovery/recovery.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "application_api_types/text_layer.h"
#include "core/testing/codec_check.h"

namespace quillet::application_api_types {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  quillet::testing::expect_names_round_trip<TextLayer>();
  quillet::testing::expect_names_round_trip<MemoQueryKind>();
  quillet::testing::expect_names_round_trip<ConflictContentPart>();
  quillet::testing::expect_round_trip(MemoQueryFilters{});
  quillet::testing::expect_round_trip(MemoQueryRequest{});
  quillet::testing::expect_round_trip(MemoCountRequest{});
  quillet::testing::expect_round_trip(AllScope{});
  quillet::testing::expect_round_trip(LocalScope{});
  quillet::testing::expect_round_trip(FoldersScope{});
  quillet::testing::expect_round_trip(SharedFolderScope{});
  quillet::testing::expect_round_trip(ConflictGetRequest{});
  quillet::testing::expect_round_trip(ConflictReadRequest{});
  quillet::testing::expect_round_trip(ConflictVariant{});
  quillet::testing::expect_round_trip(ConflictSnapshot{});
  quillet::testing::expect_round_trip(RetainedDraftSnapshot{});
  quillet::testing::expect_round_trip(RecoveryPage{});
  quillet::testing::expect_round_trip(RecoveryText{});
  quillet::testing::expect_round_trip(RecoveryReadRequest{});
  quillet::testing::expect_round_trip(RenderedSelection{});
  quillet::testing::expect_round_trip(DialectReport{});
}

}  // namespace
}  // namespace quillet::application_api_types
