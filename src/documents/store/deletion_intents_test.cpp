#include "documents/store/deletion_intents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

TEST(DeletionQueueText, StoredFormsAndTheirRefusals) {
  struct Case {
    std::string text;
    std::size_t intents;  // when read
    std::size_t moves;
    std::string error;  // empty: read
  };
  const std::string intent = R"({"generation":"g","completed_in":["b","a","a"]})";
  const Case cases[] = {
      {"{}", 0, 0, ""},
      {R"({"intents":{}})", 0, 0, ""},
      {R"({"intents":{"notes/a.md":)" + intent +
           R"(},"moves":{},"other":1} )"
           "\n",
       1, 0, ""},
      {R"({"notes/a.md":)" + intent + "}", 1, 0, ""},
      {R"({"notes/a.md":["g",[],null,null,null,null]})", 1, 0, ""},
      {R"({"moves":{}})", 0, 0, "data did not match any variant of untagged enum StoredState"},
      {"[]", 0, 0, "data did not match any variant of untagged enum StoredState"},
      {R"({"intents":{}} x)", 0, 0, "data did not match any variant of untagged enum StoredState"},
      {R"({"notes/a.md":{"generation":"g","generation":"h","completed_in":[]}})", 0, 0,
       "data did not match any variant of untagged enum StoredState"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto queue = parse_deletion_state(c.text);
    if (!c.error.empty()) {
      ASSERT_FALSE(queue.has_value());
      EXPECT_EQ(queue.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(queue.has_value()) << queue.error().full_text();
    EXPECT_EQ(queue->intents.size(), c.intents);
    EXPECT_EQ(queue->moves.size(), c.moves);
  }
}

TEST(DeletionQueueText, WritesKeysInDeclaredOrderAndSetsSorted) {
  EXPECT_EQ(serialize_deletion_state({}), R"({"intents":{},"moves":{}})");
  DeletionQueue queue = *parse_deletion_state(
      R"({"intents":{"notes/b.md":{"generation":"g","completed_in":["z","a"]},)"
      R"("notes/B.md":{"generation":"h","completed_in":[],"replica":{"source_versions":{}}}},)"
      R"("moves":{"m":{"id":"m","generation":"g","routing_revision":3,"destination":"d","source_ids":["s"],)"
      R"("items":{"notes/b.md":{"memo_id":"b","assignments":[],"source_anchors":[],"state":"completed"}}}}})");
  EXPECT_EQ(serialize_deletion_state(queue),
            R"({"intents":{"notes/B.md":{"generation":"h","completed_in":[],)"
            R"("replica":{"move_id":null,"source_versions":{}}},)"
            R"("notes/b.md":{"generation":"g","completed_in":["a","z"]}},)"
            R"("moves":{"m":{"id":"m","generation":"g","routing_revision":3,"destination":"d","source_ids":["s"],)"
            R"("items":{"notes/b.md":{"memo_id":"b","assignments":[],"source_anchors":[],"state":"completed",)"
            R"("completed_in":[],"source_versions":{},"error":null}}}}})");
  EXPECT_EQ(serialize_deletion_state(queue), serialize_deletion_state(queue));
}

// Values of the stored records: each accepted text with the text it is saved as; each refused one fails with the
// single error of the untried forms.
TEST(DeletionQueueText, ValueRulesAndTheirWrittenForm) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;  // empty: refused
  };
  const std::string move_head = R"({"intents":{},"moves":{"m":{"id":"m","generation":"g","routing_revision":)";
  const std::string move_tail = R"(,"destination":"d","source_ids":[],"items":{}}}})";
  const std::string item_head = move_head + R"(0,"destination":"d","source_ids":[],"items":{"notes/a.md":)";
  const Case cases[] = {
      {"a legacy file", R"({"notes/a.md":{"generation":"g","completed_in":[]}})",
       R"({"intents":{"notes/a.md":{"generation":"g","completed_in":[]}},"moves":{}})"},
      {"a null purged and targets",
       R"({"intents":{"p":{"generation":"g","completed_in":[],"purged":null,"targets":null}}})",
       R"({"intents":{"p":{"generation":"g","completed_in":[]}},"moves":{}})"},
      {"a repeated path keeps the later intent",
       R"({"intents":{"p":{"generation":"g","completed_in":[]},"p":{"generation":"h","completed_in":[]}}})",
       R"({"intents":{"p":{"generation":"h","completed_in":[]}},"moves":{}})"},
      {"the largest routing revision", move_head + "18446744073709551615" + move_tail,
       move_head + "18446744073709551615" + move_tail},
      {"a routing revision of zero", move_head + "0" + move_tail, move_head + "0" + move_tail},
      {"a negative routing revision", move_head + "-1" + move_tail, ""},
      {"a fractional routing revision", move_head + "1.5" + move_tail, ""},
      {"a routing revision as text", move_head + "\"1\"" + move_tail, ""},
      {"a move without items", R"({"intents":{},"moves":{"m":{"id":"m","generation":"g","routing_revision":0,)"
                               R"("destination":"d","source_ids":[]}}})",
       ""},
      {"null moves", R"({"intents":{},"moves":null})", ""},
      {"an item with null completed_in",
       item_head + R"({"memo_id":"a","assignments":[],"source_anchors":[],"state":"x","completed_in":null}}}}})", ""},
      {"an item with null source_versions",
       item_head + R"({"memo_id":"a","assignments":[],"source_anchors":[],"state":"x","source_versions":null}}}}})",
       ""},
      {"a positional item and source version",
       item_head + R"(["a",["k"],[],"removing",["s"],{"s":{"notes/a.md":["notes/a.md","c"]}}]}}}})",
       item_head + R"({"memo_id":"a","assignments":["k"],"source_anchors":[],"state":"removing",)"
                   R"("completed_in":["s"],"source_versions":{"s":{"notes/a.md":{"document_path":"notes/a.md",)"
                   R"("checksum":"c"}}},"error":null}}}}})"},
      {"a positional intent missing its completed_in", R"({"intents":{"p":["g"]}})", ""},
      {"a top-level array", R"([{"intents":{}}])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto queue = parse_deletion_state(c.text);
    if (c.written.empty()) {
      ASSERT_FALSE(queue.has_value());
      EXPECT_EQ(queue.error().message(), "data did not match any variant of untagged enum StoredState");
      continue;
    }
    ASSERT_TRUE(queue.has_value()) << queue.error().full_text();
    EXPECT_EQ(serialize_deletion_state(*queue), c.written);
  }
}

TEST(DeletionQueueText, WithdrawKeepsReplicaRemovalsAndPendingFollowsTargets) {
  DeletionQueue queue;
  ASSERT_TRUE(put_plain_deletion_intent(queue, "notes/a.md").has_value());
  Intent& replica = queue.intents["notes/r.md"];
  replica.generation = "g";
  replica.completed_in = {location_digest("/x")};
  replica.targets = std::vector<std::string>{location_digest("/x"), location_digest("/y")};
  std::sort(replica.targets->begin(), replica.targets->end());  // sets are kept sorted
  replica.replica = ReplicaRemoval{};
  EXPECT_EQ(replica_removal_pending(queue, "notes/none.md", "/x"), std::nullopt);
  EXPECT_EQ(replica_removal_pending(queue, "notes/a.md", "/anywhere"), true);
  EXPECT_EQ(replica_removal_pending(queue, "notes/r.md", "/x"), false);  // done there
  EXPECT_EQ(replica_removal_pending(queue, "notes/r.md", "/z"), false);  // not a target
  EXPECT_EQ(replica_removal_pending(queue, "notes/r.md", "/y"), true);
  EXPECT_FALSE(withdraw_deletion_intent(queue, "notes/r.md"));
  EXPECT_TRUE(withdraw_deletion_intent(queue, "notes/a.md"));
  EXPECT_FALSE(withdraw_deletion_intent(queue, "notes/a.md"));
  EXPECT_EQ(queue.intents.size(), 1u);
}

class DeletionRecording : public ::testing::Test {
 protected:
  void store_registry(const std::string& folders) {
    store_.exec(
        R"(INSERT INTO sync_local(key,value) VALUES('shared-folders','{"schema_version":1,"routing_revision":0,)"
        R"("interval_minutes":5,"auto_merge_simple":false,"folders":)" +
        folders + R"(,"links":[]}'))");
  }
  test_support::TestStore store_;
};

TEST_F(DeletionRecording, WithoutRegistryTheIntentIsPlain) {
  DeletionQueue queue;
  ASSERT_TRUE(record_deletion_intent(queue, store_.db(), "notes/a.md").has_value());
  const Intent first = queue.intents.at("notes/a.md");
  EXPECT_FALSE(first.targets.has_value());
  EXPECT_FALSE(first.authorizing_anchors.has_value());
  EXPECT_FALSE(queue.routing_snapshot.has_value());
  ASSERT_TRUE(record_deletion_intent(queue, store_.db(), "notes/a.md").has_value());
  EXPECT_NE(queue.intents.at("notes/a.md").generation, first.generation);
}

// Shared-folder ids of the registry below; the first sorts before the second.
constexpr const char* kFolderOne = "6ba7b810-9dad-11d1-80b4-00c04fd430c1";
constexpr const char* kFolderTwo = "6ba7b810-9dad-11d1-80b4-00c04fd430c2";

TEST_F(DeletionRecording, WithRegistryTargetsTheFoldersThatHeldTheDocument) {
  store_registry(
      R"([{"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c1","name":"One","location":"/one","connected":true,)"
      R"("paused":false,"checkpoint_namespace":"n1"},)"
      R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c2","name":"Two","location":"/two","connected":true,)"
      R"("paused":false,"checkpoint_namespace":"n2"}])");
  store_.exec("INSERT INTO document_shared_folders VALUES('notes/a.md','6ba7b810-9dad-11d1-80b4-00c04fd430c2')");
  DeletionQueue queue;
  SharedMove& move = queue.moves["m"];
  move.id = "m";
  move.generation = "g";
  MoveItem& publishing = move.items["notes/a.md"];
  publishing.memo_id = "a";
  publishing.source_anchors = {kFolderOne};
  publishing.state = "publishing";
  publishing.error = "late";
  move.items["notes/b.md"].state = "completed";
  ASSERT_TRUE(record_deletion_intent(queue, store_.db(), "notes/a.md").has_value());
  const Intent& intent = queue.intents.at("notes/a.md");
  EXPECT_EQ(intent.targets, std::vector<std::string>{location_digest("/two")});
  EXPECT_EQ(intent.authorizing_anchors, (std::vector<std::string>{kFolderOne, kFolderTwo}));
  EXPECT_EQ(queue.moves["m"].items["notes/a.md"].state, "superseded");
  EXPECT_EQ(queue.moves["m"].items["notes/a.md"].error, std::nullopt);
  EXPECT_EQ(queue.moves["m"].items["notes/b.md"].state, "completed");

  ASSERT_TRUE(record_deletion_intent(queue, store_.db(), "notes/other.md").has_value());
  EXPECT_EQ(queue.intents.at("notes/other.md").targets, std::vector<std::string>{});
}

TEST_F(DeletionRecording, UncompletedReplicaTargetsCarryOver) {
  store_registry("[]");
  DeletionQueue queue;
  Intent& earlier = queue.intents["notes/a.md"];
  earlier.generation = "old";
  earlier.completed_in = {"x"};
  earlier.targets = std::vector<std::string>{"x", "y"};
  earlier.replica = ReplicaRemoval{};
  ASSERT_TRUE(record_deletion_intent(queue, store_.db(), "notes/a.md").has_value());
  EXPECT_EQ(queue.intents.at("notes/a.md").targets, std::vector<std::string>{"y"});
  EXPECT_TRUE(queue.intents.at("notes/a.md").completed_in.empty());
}

TEST_F(DeletionRecording, LoadingTellsAMissingFileFromAnUnreadableOne) {
  const fs::path root = document_store_dir();
  auto empty = load_deletion_intents(root);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->intents.empty());
  fs::create_directories(root / kDeletionQueuePath);
  auto unreadable = load_deletion_intents(root);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error().message(), "Invalid document file");
}

}  // namespace
}  // namespace quillet::documents
