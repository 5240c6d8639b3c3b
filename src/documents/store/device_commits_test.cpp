#include "documents/store/device_commits.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/uuid.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

class DeviceCommits : public ::testing::Test {
 protected:
  fs::path commits() const { return document_store_dir() / "device-commits"; }
  std::string count(const std::string& table) {
    auto st = store_.db().prepare("SELECT count(*) FROM " + table);
    return std::to_string(st->query_one([](const core::Statement& r) { return r.column_int64(0); })->value_or(-1));
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Stages a commit of the given ids through a batch and commits the batch; the id of the staged commit.
  std::optional<std::string> publish_commit(const std::vector<std::string>& plans,
                                            const std::vector<std::string>& reports,
                                            const std::vector<std::string>& runs) {
    auto batch = open_pending_batch(document_store_dir());
    EXPECT_TRUE(batch.has_value());
    auto id = stage_device_commit(store_.db(), plans, reports, runs, *batch);
    EXPECT_TRUE(id.has_value()) << id.error().full_text();
    EXPECT_TRUE(commit_pending_batch(std::move(*batch)).has_value());
    return *id;
  }

  test_support::TestStore store_;
};

TEST_F(DeviceCommits, NothingToRecordStagesNothing) {
  EXPECT_EQ(publish_commit({}, {}, {}), std::nullopt);
  EXPECT_FALSE(fs::exists(commits()));
}

TEST_F(DeviceCommits, RecordsTheStateTheTransactionLeaves) {
  store_.exec(
      "INSERT INTO document_agent_activity VALUES('p1',1,'2024-05-01T10:00:00.000Z');"
      "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at,is_viewed,last_opened_at) "
      "VALUES('r1','s1','completed','t','t',1,NULL);");
  const auto id = publish_commit({"p1", "p-missing"}, {"r1", "r-missing"}, {"r1", "gone"});
  ASSERT_TRUE(id.has_value());
  ASSERT_TRUE(core::Uuid::parse_canonical(*id).has_value());
  const std::string text = read(commits() / (*id + ".json"));
  EXPECT_TRUE(
      text.starts_with("{\"id\":\"" + *id +
                       "\",\"choices\":[{\"plan_id\":\"p1\",\"active\":true,\"enabled_at\":"
                       "\"2024-05-01T10:00:00.000Z\"}],\"report_choices\":[{\"report_id\":\"r1\","
                       "\"session_id\":\"s1\",\"is_viewed\":true,\"is_deferred\":false,\"last_opened_at\":null}],"
                       "\"report_executions\":[{\"report_id\":\"r1\",\"payload\":{"))
      << text;
  EXPECT_TRUE(
      text.ends_with("{\"report_id\":\"gone\",\"payload\":null}],\"routing\":{\"registry\":null,"
                     "\"assignments\":[],\"origins\":{}}}"))
      << text;
}

TEST_F(DeviceCommits, CleanupRemovesOnlyAcknowledgedCommitsOutsideTransactions) {
  const auto settled = publish_commit({"p"}, {}, {});
  const auto open = publish_commit({"p"}, {}, {});
  ASSERT_TRUE(record_device_commit(store_.db(), *settled).has_value());
  std::ofstream(commits() / "notes.txt") << "stray";

  store_.exec("BEGIN");
  remove_settled_device_commits(store_.db());  // inside a transaction: deferred, nothing removed
  store_.exec("COMMIT");
  EXPECT_TRUE(fs::exists(commits() / (*settled + ".json")));

  remove_settled_device_commits(store_.db());
  EXPECT_FALSE(fs::exists(commits() / (*settled + ".json")));
  EXPECT_TRUE(fs::exists(commits() / (*open + ".json")));
  EXPECT_TRUE(fs::exists(commits() / "notes.txt"));
  EXPECT_EQ(count("document_device_commits"), "0");

  fs::create_directories(commits() / "dir.json");
  auto listed = list_device_commit_files();
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error().message(), "Invalid device commit file");
}

TEST_F(DeviceCommits, RecoveryReplaysTheOneUnacknowledgedCommit) {
  store_.exec("INSERT INTO document_agent_activity VALUES('p1',0,'then')");
  const auto id = publish_commit({"p1"}, {}, {});
  store_.exec("UPDATE document_agent_activity SET active=1,enabled_at='later'");  // a rolled-back change, say

  store_.exec("BEGIN");
  auto inside = recover_device_commits(store_.db());
  store_.exec("ROLLBACK");
  ASSERT_FALSE(inside.has_value());
  EXPECT_EQ(inside.error().message(), "Device recovery requires a completed SQL transaction");

  ASSERT_TRUE(recover_device_commits(store_.db()).has_value());
  auto st = store_.db().prepare("SELECT active || enabled_at FROM document_agent_activity");
  EXPECT_EQ(**st->query_one([](const core::Statement& r) { return r.column_text(0); }), "0then");
  EXPECT_FALSE(fs::exists(commits() / (*id + ".json")));
  EXPECT_EQ(count("document_device_commits"), "0");

  publish_commit({"p1"}, {}, {});
  publish_commit({"p1"}, {}, {});
  auto refused = recover_device_commits(store_.db());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "Multiple device commits lack acknowledgements; restore the complete device data");
}

TEST_F(DeviceCommits, RecoveryRefusesACommitUnderAnotherName) {
  const auto id = publish_commit({"p1"}, {}, {});
  const std::string other = core::Uuid::new_v4()->to_string();
  fs::rename(commits() / (*id + ".json"), commits() / (other + ".json"));
  auto refused = recover_device_commits(store_.db());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Mismatched device commit identity");
}

}  // namespace
}  // namespace quillet::documents
