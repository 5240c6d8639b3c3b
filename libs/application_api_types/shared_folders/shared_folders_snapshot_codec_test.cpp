// The JSON form of the shared-folder listing: its request, the folders and the snapshot that holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/shared_folders/shared_folder_snapshots.h"
#include "application_api_types/shared_folders/shared_folders_request.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_canonical_texts;
using test_support::expect_refusals;

using SharedFolders = std::vector<SharedFolderSnapshot>;

constexpr const char* kFolderKeys =
    "one of `id`, `name`, `connected`, `paused`, `linked_folder_ids`, `sync_local`";

TEST(SharedFoldersSnapshotCodec, FolderLists) {
  const std::string notes_folder =
      R"({"id":"f1","name":"notes","connected":true,"paused":false,"linked_folder_ids":["f2"],"sync_local":false})";
  expect_canonical_texts<SharedFolders>({
      {"[]", "[]"},
      {R"([{"id":"f1","name":"notes","connected":true,"paused":false,"linked_folder_ids":["f2"]}])",
       "[" + notes_folder + "]"},
      {R"([["f1","notes",true,false,["f2"]]])", "[" + notes_folder + "]"},
      // The same identifier twice is kept twice.
      {R"([["f1","notes",true,false,["f2"],false],["f1","notes",true,false,["f2"]]])",
       "[" + notes_folder + "," + notes_folder + "]"},
      {R"([["f1","n",false,true,[],true]])",
       R"([{"id":"f1","name":"n","connected":false,"paused":true,"linked_folder_ids":[],"sync_local":true}])"},
  });
  expect_refusals<SharedFolders>({
      {"{}", "invalid type: map, expected a sequence", "."},
      {R"([{"id":"f1","name":"notes","connected":true,"paused":false,"linked_folder_ids":[],"sync_local":null}])",
       "invalid type: null, expected a boolean", "[0].sync_local"},
      {R"([{"id":"f1","name":"notes","connected":true,"paused":false,"linked_folder_ids":null}])",
       "invalid type: null, expected a sequence", "[0].linked_folder_ids"},
      {R"([["f1","notes",true,false]])", "invalid length 4, expected struct SharedFolderSnapshot with 6 elements",
       "[0]"},
      {R"([["f1","notes",true,false,[],false,1]])", "invalid length 7, expected fewer elements in array", "[0]"},
      {R"([{"id":"f1","name":"notes","connected":true,"paused":false,"linked_folder_ids":[],"location":"x"}])",
       std::string("unknown field `location`, expected ") + kFolderKeys, "[0].location"},
      {R"(["f1"])", "invalid type: string \"f1\", expected struct SharedFolderSnapshot", "[0]"},
      {R"([{"id":"f1","name":"notes","connected":"yes","paused":false,"linked_folder_ids":[]}])",
       "invalid type: string \"yes\", expected a boolean", "[0].connected"},
      {R"([{"id":"f1","name":"notes","connected":true,"linked_folder_ids":[]}])", "missing field `paused`", "[0]"},
      {R"([["f1","n",true,false,[]],{"id":"f2"}])", "missing field `name`", "[1]"},
  });
}

TEST(SharedFoldersSnapshotCodec, Snapshots) {
  // An empty snapshot writes every list; a value prints its keys in byte order.
  const auto empty = test_support::decode_case<SharedFoldersSnapshot>(
      R"({"routing_revision":0,"placement_revision":"p0","folders":[],"memos":[],"active_moves":[]})");
  EXPECT_EQ(json::write_compact(json::to_value(empty)),
            R"({"active_moves":[],"folders":[],"memos":[],"placement_revision":"p0","routing_revision":0})");
  const auto full = test_support::decode_case<SharedFoldersSnapshot>(
      R"([7,"p1",[["f1","n",true,false,[]]],[["m1",["f1"],["f1"],null]],)"
      R"([{"move_id":"mv","generation":"g","state":"running","completed_folder_ids":[],"pending_folder_ids":["f1"]}]])");
  EXPECT_EQ(json::write_compact(json::to_value(full)),
            R"({"active_moves":[{"completed_folder_ids":[],"generation":"g","move_id":"mv","pending_folder_ids":["f1"],)"
            R"("state":"running"}],"folders":[{"connected":true,"id":"f1","linked_folder_ids":[],"name":"n",)"
            R"("paused":false,"sync_local":false}],"memos":[{"effective_folder_ids":["f1"],)"
            R"("explicit_folder_ids":["f1"],"memo_id":"m1","origin_id":null}],"placement_revision":"p1",)"
            R"("routing_revision":7})");
  expect_refusals<SharedFoldersSnapshot>({
      {R"({"routing_revision":0,"placement_revision":"p","folders":[],"memos":[],"active_moves":[],"x":1})",
       "unknown field `x`, expected one of `routing_revision`, `placement_revision`, `folders`, `memos`, "
       "`active_moves`",
       "x"},
      {R"({"routing_revision":-1,"placement_revision":"p","folders":[],"memos":[],"active_moves":[]})",
       "invalid value: integer `-1`, expected u64", "routing_revision"},
      {R"({"routing_revision":0,"placement_revision":"p","folders":[],"memos":[]})",
       "missing field `active_moves`", "."},
      {R"([0,"p",[],[]])", "invalid length 4, expected struct SharedFoldersSnapshot with 5 elements", "."},
      {R"(1)", "invalid type: integer `1`, expected struct SharedFoldersSnapshot", "."},
  });
}

TEST(SharedFoldersSnapshotCodec, Requests) {
  expect_canonical_texts<SharedFoldersRequest>({
      {"{}", R"({"memo_ids":[]})"},
      {"[]", R"({"memo_ids":[]})"},
      {R"({"memo_ids":["m1","m1"]})", R"({"memo_ids":["m1","m1"]})"},
      {R"([["m2"]])", R"({"memo_ids":["m2"]})"},
  });
  expect_refusals<SharedFoldersRequest>({
      {R"({"memo_ids":["m1"],"folder_id":"f1"})", "unknown field `folder_id`, expected `memo_ids`", "folder_id"},
      {R"([[],[]])", "invalid length 2, expected fewer elements in array", "."},
      {R"({"memo_ids":null})", "invalid type: null, expected a sequence", "memo_ids"},
      {R"("m1")", "invalid type: string \"m1\", expected struct SharedFoldersRequest", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
