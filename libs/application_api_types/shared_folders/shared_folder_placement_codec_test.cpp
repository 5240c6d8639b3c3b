#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/shared_folders/shared_folder_operation_status.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

constexpr const char* kReceiptMembers =
    R"("operation_id":"o","memo_ids":["m"],"state":"pending_sync","routing_revision":3,"placement_revision":"p",)"
    R"("memos":[["m",["f"],["f"]]],"completed_folder_ids":[],"pending_folder_ids":["f"])";

std::string receipt(const std::string& extra) {
  return extra.empty() ? core::concat({"{", kReceiptMembers, "}"})
                       : core::concat({"{", kReceiptMembers, ",", extra, "}"});
}

TEST(SharedFolderPlacementCodec, ReceiptWritesEveryKeyInByteOrder) {
  const auto result = decode_case<SharedFolderPlacementResult>(receipt(""));
  EXPECT_EQ(decode_case<SharedFolderPlacementResult>(receipt(R"("move_id":null,"generation":null)")), result);
  EXPECT_FALSE(result.move_id.has_value());
  EXPECT_FALSE(result.memos.at(0).origin_id.has_value());  // three elements: no origin
  EXPECT_EQ(json::write_compact(json::to_value(result)),
            R"({"completed_folder_ids":[],"generation":null,"memo_ids":["m"],)"
            R"("memos":[{"effective_folder_ids":["f"],"explicit_folder_ids":["f"],"memo_id":"m","origin_id":null}],)"
            R"("move_id":null,"operation_id":"o","pending_folder_ids":["f"],"placement_revision":"p",)"
            R"("routing_revision":3,"state":"pending_sync"})");
  EXPECT_EQ(decode_case<SharedMemoPlacement>(R"({"memo_id":"m","explicit_folder_ids":[],"effective_folder_ids":[],)"
                                             R"("origin_id":"local"})")
                .origin_id,
            "local");
  test_support::expect_round_trip(SharedFolderPlacementResult{"o", {"m"}, "mv", "g", "moving", 7, "p",
                                                              {SharedMemoPlacement{"m", {"a"}, {"b"}, "f"}}, {"a"},
                                                              {"b"}});
}

TEST(SharedFolderPlacementCodec, Refusals) {
  test_support::expect_refusals<SharedFolderPlacementResult>({
      {receipt(R"("x":1)"),
       "unknown field `x`, expected one of `operation_id`, `memo_ids`, `move_id`, `generation`, `state`, "
       "`routing_revision`, `placement_revision`, `memos`, `completed_folder_ids`, `pending_folder_ids`",
       "x"},
      {R"(["o",["m"],null,null,"s",1,"p",[],[]])",
       "invalid length 9, expected struct SharedFolderPlacementResult with 10 elements", "."},
      {R"(["o",["m"],null,null,"s",1,"p",[],[],[],1])", "invalid length 11, expected fewer elements in array", "."},
      {receipt("").replace(receipt("").find("3,"), 1, "\"3\""), "invalid type: string \"3\", expected u64",
       "routing_revision"},
      {receipt("").replace(receipt("").find("3,"), 1, "-3"), "invalid value: integer `-3`, expected u64",
       "routing_revision"},
      {R"(true)", "invalid type: boolean `true`, expected struct SharedFolderPlacementResult", "."},
  });
  test_support::expect_refusals<SharedMemoPlacement>({
      {R"({"memo_id":"m","explicit_folder_ids":[],"effective_folder_ids":[],"x":1})",
       "unknown field `x`, expected one of `memo_id`, `explicit_folder_ids`, `effective_folder_ids`, `origin_id`", "x"},
      {R"(["m",[]])", "invalid length 2, expected struct SharedMemoPlacement with 4 elements", "."},
      {R"(["m",[],[],null,1])", "invalid length 5, expected fewer elements in array", "."},
      {R"(1)", "invalid type: integer `1`, expected struct SharedMemoPlacement", "."},
  });
  test_support::expect_refusals<std::vector<SharedMemoPlacement>>({
      {R"({})", "invalid type: map, expected a sequence", "."},
  });
}

TEST(SharedFolderMoveStatusCodec, ErrorsAreLeftOutWhenEmpty) {
  const auto status = decode_case<SharedFolderMoveStatus>(R"(["mv","g","moving",["a"],["b"]])");
  EXPECT_TRUE(status.errors.empty());
  EXPECT_EQ(json::write_compact(json::to_value(status)),
            R"({"completed_folder_ids":["a"],"generation":"g","move_id":"mv","pending_folder_ids":["b"],)"
            R"("state":"moving"})");
  SharedFolderMoveStatus blocked = status;
  blocked.errors = {"offline", "full"};
  EXPECT_EQ(json::to_value(blocked)["errors"], json::Json::array({"offline", "full"}));
  test_support::expect_round_trip(blocked);
  test_support::expect_refusals<SharedFolderMoveStatus>({
      {R"(["mv","g","moving",["a"]])", "invalid length 4, expected struct SharedFolderMoveStatus with 6 elements", "."},
      {R"(["mv","g","moving",["a"],[],[],1])", "invalid length 7, expected fewer elements in array", "."},
      {R"({"move_id":"mv","generation":"g","state":"s","completed_folder_ids":[],"pending_folder_ids":[],"x":1})",
       "unknown field `x`, expected one of `move_id`, `generation`, `state`, `completed_folder_ids`, "
       "`pending_folder_ids`, `errors`",
       "x"},
      {R"({"move_id":"mv","generation":2,"state":"s","completed_folder_ids":[],"pending_folder_ids":[]})",
       "invalid type: integer `2`, expected a string", "generation"},
      {R"({"move_id":"mv","generation":"g","state":"s","completed_folder_ids":[],"pending_folder_ids":[],)"
       R"("errors":null})",
       "invalid type: null, expected a sequence", "errors"},
      {R"({"move_id":"mv"})", "missing field `generation`", "."},
      {R"("mv")", "invalid type: string \"mv\", expected struct SharedFolderMoveStatus", "."},
  });
}

TEST(SharedFolderOperationStatusCodec, ReadsTheReceiptBesideDeliveryAndEffect) {
  const auto status = decode_case<SharedFolderOperationStatus>(receipt(R"("editor_delivery":"applied")"));
  EXPECT_FALSE(status.current_effect.has_value());
  EXPECT_EQ(decode_case<SharedFolderOperationStatus>(receipt(R"("editor_delivery":"applied","current_effect":null)")),
            status);
  EXPECT_EQ(status.placement.routing_revision, 3u);
  const auto moving = decode_case<SharedFolderOperationStatus>(
      receipt(R"("editor_delivery":"pending","move_id":"mv","current_effect":["mv","g","moving",[],["f"]])"));
  ASSERT_TRUE(moving.current_effect.has_value());
  EXPECT_EQ(moving.current_effect->pending_folder_ids, std::vector<std::string>{"f"});
  test_support::expect_round_trip(moving);

  test_support::expect_refusals<SharedFolderOperationStatus>({
      {receipt(""), "missing field `editor_delivery`", "."},
      {R"({"operation_id":"o"})", "missing field `editor_delivery`", "."},
      {receipt(R"("editor_delivery":"applied","x":1)"), "unknown field `x`", "x"},
      {R"({"editor_delivery":"applied","operation_id":"o","memo_ids":[],"state":"s"})",
       "missing field `routing_revision`", "."},
      {receipt(R"("editor_delivery":"applied","current_effect":{"move_id":"mv"})"), "missing field `generation`",
       "current_effect"},
      {R"([])", "invalid type: sequence, expected struct SharedFolderOperationStatus", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
