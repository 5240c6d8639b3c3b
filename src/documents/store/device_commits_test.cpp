#include "documents/store/device_commits.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
  store_.exec("INSERT INTO document_agent_activity VALUES('p1',0,'2024-05-01T10:00:00Z')");
  const auto id = publish_commit({"p1"}, {}, {});
  // A change whose transaction rolled back, say.
  store_.exec("UPDATE document_agent_activity SET active=1,enabled_at='2024-05-02T10:00:00Z'");

  store_.exec("BEGIN");
  auto inside = recover_device_commits(store_.db());
  store_.exec("ROLLBACK");
  ASSERT_FALSE(inside.has_value());
  EXPECT_EQ(inside.error().message(), "Device recovery requires a completed SQL transaction");

  ASSERT_TRUE(recover_device_commits(store_.db()).has_value());
  auto st = store_.db().prepare("SELECT active || enabled_at FROM document_agent_activity");
  EXPECT_EQ(**st->query_one([](const core::Statement& r) { return r.column_text(0); }), "02024-05-01T10:00:00Z");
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

const std::string kCommitId = "00000000-0000-4000-8000-00000000000a";
const std::string kEmptyRouting = R"("routing":{"registry":null,"assignments":[],"origins":{}})";

// Reading a commit file: each accepted text with the text it is written back as, each refused one with the start
// of its error.
TEST(DeviceCommitText, ReadingRules) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;  // empty: refused
    std::string error = "";
  };
  const std::string id = R"("id":")" + kCommitId + R"(")";
  const std::string bare = "{" + id + R"(,"choices":[],"report_choices":[],"report_executions":[],)" +
                           kEmptyRouting + "}";
  const Case cases[] = {
      {"id and choices only", "{" + id + R"(,"choices":[]})", bare},
      {"members in another order", R"({"choices":[],)" + id + "} \n", bare},
      {"array form stopping after choices", R"([")" + kCommitId + R"(",[]])", bare},
      {"routing as an empty object and array", "{" + id + R"(,"choices":[],"routing":{}})", bare},
      {"routing as an empty array", "{" + id + R"(,"choices":[],"routing":[]})", bare},
      {"a report never opened, positional",
       "{" + id + R"(,"choices":[["p",true,"2024-05-01T10:00:00Z"]],"report_choices":[["r","s",false,true,null]]})",
       "{" + id +
           R"(,"choices":[{"plan_id":"p","active":true,"enabled_at":"2024-05-01T10:00:00Z"}],"report_choices":[)"
           R"({"report_id":"r","session_id":"s","is_viewed":false,"is_deferred":true,"last_opened_at":null}],)"
           R"("report_executions":[],)" +
           kEmptyRouting + "}"},
      {"payload absent, null and present",
       "{" + id + R"(,"choices":[],"report_executions":[{"report_id":"a"},{"report_id":"b","payload":null},)"
                  R"(["c",{"id":"c"}]]})",
       "{" + id + R"(,"choices":[],"report_choices":[],"report_executions":[{"report_id":"a","payload":null},)"
                  R"({"report_id":"b","payload":null},{"report_id":"c","payload":{"id":"c"}}],)" +
           kEmptyRouting + "}"},
      {"folder ids as a set, the last origin of a path",
       "{" + id + R"(,"choices":[],"routing":{"assignments":[["notes/a.md",["b","a","a"]]],)"
                  R"("origins":{"notes/a.md":"x","notes/a.md":"y"}}})",
       "{" + id + R"(,"choices":[],"report_choices":[],"report_executions":[],"routing":{"registry":null,)"
                  R"("assignments":[{"document_path":"notes/a.md","folder_ids":["a","b"]}],)"
                  R"("origins":{"notes/a.md":"y"}}})"},
      {"an empty folder set", "{" + id + R"(,"choices":[],"routing":{"assignments":[{"document_path":"n",)"
                                         R"("folder_ids":[]}]}})",
       "{" + id + R"(,"choices":[],"report_choices":[],"report_executions":[],"routing":{"registry":null,)"
                  R"("assignments":[{"document_path":"n","folder_ids":[]}],"origins":{}}})"},
      {"no choices", "{" + id + R"(,"report_choices":[],"report_executions":[],)" + kEmptyRouting + "}", "",
       "missing field `choices`"},
      {"an unknown member", "{" + id + R"(,"choices":[],"later":1})", "", "unknown field `later`"},
      {"a repeated member", "{" + id + R"(,"choices":[],"choices":[]})", "", "duplicate field `choices`"},
      {"a sixth element", R"([")" + kCommitId + R"(",[],[],[],{},1])", "", "trailing characters"},
      {"a short report choice", "{" + id + R"(,"choices":[],"report_choices":[["r","s",false,true]]})", "",
       "invalid length 4"},
      {"a plan choice without its time", "{" + id + R"(,"choices":[{"plan_id":"p","active":true}]})", "",
       "missing field `enabled_at`"},
      {"a report execution without its report", "{" + id + R"(,"choices":[],"report_executions":[{}]})", "",
       "missing field `report_id`"},
      {"a null routing", "{" + id + R"(,"choices":[],"routing":null})", "", "invalid type: null"},
      {"a routing member of its own", "{" + id + R"(,"choices":[],"routing":{"extra":1}})", "",
       "unknown field `extra`"},
      {"an assignment with a third member",
       "{" + id + R"(,"choices":[],"routing":{"assignments":[{"document_path":"n","folder_ids":[],"x":1}]}})", "",
       "unknown field `x`"},
      {"an assignment holding only its path", "{" + id + R"(,"choices":[],"routing":{"assignments":[["n"]]}})", "",
       "invalid length 1, expected struct Assignment with 2 elements"},
      {"a fourth routing element", "{" + id + R"(,"choices":[],"routing":[null,[],{},1]})", "", "trailing characters"},
      {"a payload nested beyond the limit",
       "{" + id + R"(,"choices":[],"report_executions":[{"report_id":"r","payload":{"id":"r","x":)" +
           std::string(200, '[') + std::string(200, ']') + "}}]}",
       "", "recursion limit exceeded"},
      {"text after the value", "{" + id + R"(,"choices":[]} x)", "", "trailing characters"},
      {"an empty file", "", "", "EOF while parsing"},
      {"a blank file", " \n", "", "EOF while parsing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto commit = core::json::decode_text<DeviceCommit>(c.text);
    if (c.written.empty()) {
      ASSERT_FALSE(commit.has_value());
      EXPECT_TRUE(commit.error().message.starts_with(c.error)) << commit.error().message;
      continue;
    }
    ASSERT_TRUE(commit.has_value()) << commit.error().message;
    EXPECT_EQ(core::json::to_text(*commit), c.written);
  }
}

// A store with commit files written by hand, and read-outs of the tables recovery touches.
class DeviceRecovery : public ::testing::Test {
 protected:
  fs::path commits() const { return document_store_dir() / "device-commits"; }
  fs::path file(const std::string& id) const { return commits() / (id + ".json"); }
  void write(const std::string& id, const std::string& text) {
    fs::create_directories(commits());
    std::ofstream(file(id)) << text;
  }
  void write(const DeviceCommit& commit) { write(commit.id, core::json::to_text(commit)); }
  std::string rows(const std::string& sql) {
    std::string out;
    auto st = store_.db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql;
    EXPECT_TRUE(st->for_each_row([&](const core::Statement& r) {
                    if (!out.empty()) out += ";";
                    out += r.column_optional_text(0).value_or("NULL");
                  }).has_value());
    return out;
  }
  std::string recover() {
    auto done = recover_device_commits(store_.db());
    return done ? "" : done.error().message();
  }
  static DeviceCommit commit(const std::string& id) {
    DeviceCommit c;
    c.id = id;
    return c;
  }

  test_support::TestStore store_;
};

TEST_F(DeviceRecovery, NoFolderAndAcknowledgedFiles) {
  EXPECT_EQ(recover(), "");
  EXPECT_FALSE(fs::exists(commits()));

  DeviceCommit settled = commit(kCommitId);
  settled.choices.push_back({"p1", true, "2024-05-01T10:00:00Z"});
  write(settled);
  store_.exec("INSERT INTO document_device_commits VALUES('" + kCommitId + "')");
  EXPECT_EQ(recover(), "");
  EXPECT_FALSE(fs::exists(file(kCommitId)));
  EXPECT_EQ(rows("SELECT id FROM document_device_commits"), "");
  EXPECT_EQ(rows("SELECT plan_id FROM document_agent_activity"), "");  // settled: not applied again
}

TEST_F(DeviceRecovery, AppliesTheUnacknowledgedCommitAfterTheSettledOne) {
  const std::string settled = "00000000-0000-4000-8000-000000000002";
  write(commit(settled));
  store_.exec("INSERT INTO document_device_commits VALUES('" + settled + "')");
  store_.exec(
      "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at) VALUES('r1','s','active','t','t');"
      "INSERT INTO agent_run_state VALUES('gone','{\"id\":\"gone\"}');");
  DeviceCommit open = commit(kCommitId);
  open.choices = {{"p1", false, "2024-05-01T10:00:00Z"}, {"p1", true, "2024-05-01 11:00:00.5+02:00"}};
  open.report_choices = {{"r1", "s2", true, false, "2024-05-02T10:00:00Z"}, {"r-none", "s3", false, true, {}}};
  open.report_executions = {{"gone", nullptr}, {"r1", nlohmann::json::parse(R"({"status":"active","id":"r1"})")}};
  open.routing.origins = {{"notes/a.md", "local"}};
  write(open);

  EXPECT_EQ(recover(), "");
  EXPECT_FALSE(fs::exists(file(kCommitId)));
  EXPECT_FALSE(fs::exists(file(settled)));
  EXPECT_EQ(rows("SELECT id FROM document_device_commits"), "");
  EXPECT_EQ(rows("SELECT plan_id||active||' '||enabled_at FROM document_agent_activity"),
            "p11 2024-05-01 11:00:00.5+02:00");
  EXPECT_EQ(rows("SELECT id||session_id||is_viewed||is_deferred||' '||ifnull(last_opened_at,'-') "
                 "FROM main.report_local_state ORDER BY id"),
            "r-nones301 -;r1s210 2024-05-02T10:00:00Z");
  EXPECT_EQ(rows("SELECT is_viewed||is_deferred||last_opened_at FROM agent_reports"), "102024-05-02T10:00:00Z");
  EXPECT_EQ(rows("SELECT id||payload FROM main.agent_run_state"), R"(r1{"id":"r1","status":"active"})");
  EXPECT_EQ(rows("SELECT document_path||origin_id FROM document_origins"), "notes/a.mdlocal");
  EXPECT_EQ(rows("SELECT path FROM document_routing_dirty"), "");
}

TEST_F(DeviceRecovery, RefusalsLeaveTheFileAndTheDatabase) {
  struct Case {
    const char* name;
    std::string file_id;
    DeviceCommit commit;
    std::string error;
  };
  auto with_choice = [](DeviceCommit c, std::string enabled_at) {
    c.choices = {{"p1", true, "2024-05-01T10:00:00Z"}, {"p2", true, std::move(enabled_at)}};
    return c;
  };
  auto with_execution = [](DeviceCommit c, nlohmann::json payload) {
    c.choices = {{"p1", true, "2024-05-01T10:00:00Z"}};
    c.report_executions = {{"r1", std::move(payload)}};
    return c;
  };
  DeviceCommit opened = commit(kCommitId);
  opened.choices = {{"p1", true, "2024-05-01T10:00:00Z"}};
  opened.report_choices = {{"r1", "s", true, true, "last week"}};
  DeviceCommit routed = commit(kCommitId);
  routed.choices = {{"p1", true, "2024-05-01T10:00:00Z"}};
  routed.routing.assignments = {{"notes/a.md", {}}, {"notes/a.md", {}}};
  std::string upper = kCommitId;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const Case cases[] = {
      {"another id inside", kCommitId, commit("00000000-0000-4000-8000-000000000009"),
       "Mismatched device commit identity"},
      {"the same id in upper case", kCommitId, commit(upper), "Mismatched device commit identity"},
      {"a plan time that is a word", kCommitId, with_choice(commit(kCommitId), "yesterday"), ""},
      {"an opening time that is not a timestamp", kCommitId, opened, ""},
      {"a checkpoint of another report", kCommitId, with_execution(commit(kCommitId), {{"id", "r2"}}),
       "Mismatched execution checkpoint"},
      {"a checkpoint without a text id", kCommitId, with_execution(commit(kCommitId), {{"id", 1}}),
       "Mismatched execution checkpoint"},
      {"a checkpoint that is no object", kCommitId, with_execution(commit(kCommitId), nlohmann::json::array()),
       "Mismatched execution checkpoint"},
      {"a path routed twice", kCommitId, routed, "Duplicate routing assignment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(commits());
    write(c.file_id, core::json::to_text(c.commit));
    const std::string error = recover();
    EXPECT_FALSE(error.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(fs::exists(file(c.file_id)));
    EXPECT_EQ(rows("SELECT plan_id FROM document_agent_activity"), "");
    EXPECT_EQ(rows("SELECT id FROM main.report_local_state"), "");
    EXPECT_EQ(rows("SELECT id FROM document_device_commits"), "");
    EXPECT_EQ(rows("SELECT path FROM document_routing_dirty"), "");
    EXPECT_TRUE(store_.db().is_autocommit());
  }

  fs::remove_all(commits());
  write(commit(kCommitId));
  write(commit("00000000-0000-4000-8000-000000000002"));
  EXPECT_EQ(recover(), "Multiple device commits lack acknowledgements; restore the complete device data");
  EXPECT_TRUE(fs::exists(file(kCommitId)));
  EXPECT_TRUE(fs::exists(file("00000000-0000-4000-8000-000000000002")));
}

}  // namespace
}  // namespace quillet::documents
