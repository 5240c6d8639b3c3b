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
  testing::expect_names_round_trip<TextLayer>();
  testing::expect_names_round_trip<MemoQueryKind>();
  testing::expect_names_round_trip<ConflictContentPart>();
  testing::expect_round_trip(MemoQueryFilters{});
  testing::expect_round_trip(MemoQueryRequest{});
  testing::expect_round_trip(MemoCountRequest{});
  testing::expect_round_trip(AllScope{});
  testing::expect_round_trip(LocalScope{});
  testing::expect_round_trip(FoldersScope{});
  testing::expect_round_trip(SharedFolderScope{});
  testing::expect_round_trip(ConflictGetRequest{});
  testing::expect_round_trip(ConflictReadRequest{});
  testing::expect_round_trip(ConflictVariant{});
  testing::expect_round_trip(ConflictSnapshot{});
  testing::expect_round_trip(RetainedDraftSnapshot{});
  testing::expect_round_trip(RecoveryPage{});
  testing::expect_round_trip(RecoveryText{});
  testing::expect_round_trip(RecoveryReadRequest{});
  testing::expect_round_trip(RenderedSelection{});
  testing::expect_round_trip(DialectReport{});
}

}  // namespace
}  // namespace quillet::application_api_types
