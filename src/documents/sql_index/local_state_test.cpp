#include "documents/sql_index/local_state.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

// A store whose index and local tables the test fills by hand, with helpers that read single values back.
class LocalStateStore : public test_support::TestStore {
 public:
  std::optional<std::string> value(const std::string& sql) {
    auto st = db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql;
    auto row = st->query_one([](const core::Statement& r) { return r.column_optional_text(0); });
    EXPECT_TRUE(row.has_value()) << sql;
    return row->value_or(std::nullopt);
  }
  void report(const std::string& id, const std::string& updated_at, const std::string& status) {
    exec("INSERT INTO agent_reports(id,session_id,status,created_at,updated_at,error_message) VALUES('" + id +
         "','s','" + status + "','t','" + updated_at + "','from the documents')");
  }
  void checkpoint(const std::string& id, const std::string& payload) {
    auto st = db().prepare("INSERT INTO agent_run_state(id,payload) VALUES(?1,?2)");
    ASSERT_TRUE(st->bind_all(id, payload).has_value());
    ASSERT_TRUE(st->step().has_value());
  }
  void run_document(const std::string& id) {
    const fs::path path = document_store_dir() / "library" / document_relative_path("run", id);
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "run";
  }
};

TEST(LocalStateOverlay, LocalRowsOverlayTheirIndexRowsOnly) {
  LocalStateStore s;
  s.memo({.id = "m1", .content = "a"});
  s.memo({.id = "m2", .content = "b"});
  s.exec("UPDATE memos SET error_message='document' WHERE id='m2'");
  s.exec(
      "INSERT INTO memo_local_state(id,pipeline_session_id,is_viewed,error_message,last_opened_at) "
      "VALUES('m1','p',1,'local','2024-05-01T10:00:00Z'),('gone','p',1,NULL,NULL);"
      "INSERT INTO report_local_state(id,session_id,is_viewed,is_deferred,last_opened_at) "
      "VALUES('r1','s9',1,1,'2024-05-02T10:00:00Z');");
  s.report("r1", "2024-05-01T10:00:00Z", "completed");
  s.report("r2", "2024-05-01T10:00:00Z", "completed");

  auto restored = restore_local_index_state(s.db());
  ASSERT_TRUE(restored.has_value()) << restored.error().full_text();
  EXPECT_EQ(s.value("SELECT is_viewed||'|'||error_message||'|'||pipeline_session_id||'|'||last_opened_at "
                    "FROM memos WHERE id='m1'"),
            "1|local|p|2024-05-01T10:00:00Z");
  EXPECT_EQ(s.value("SELECT is_viewed||'|'||error_message FROM memos WHERE id='m2'"), "0|document");
  EXPECT_EQ(s.value("SELECT count(*) FROM memos"), "2");
  EXPECT_EQ(s.value("SELECT session_id||'|'||is_viewed||is_deferred||'|'||last_opened_at FROM agent_reports "
                    "WHERE id='r1'"),
            "s9|11|2024-05-02T10:00:00Z");
  EXPECT_EQ(s.value("SELECT session_id||'|'||is_viewed||is_deferred FROM agent_reports WHERE id='r2'"), "s|00");
}

TEST(LocalStateOverlay, CheckpointsReplayByDocumentIndexRowAndStatus) {
  struct Case {
    const char* name;
    bool document;
    std::optional<std::pair<std::string, std::string>> row;  // updated_at, status
    std::string updated_at;
    std::string status;
    bool replayed;
  };
  const Case cases[] = {
      {"no document, active", false, std::nullopt, "2024-05-01T10:00:00Z", "active", true},
      {"no document, active, older than the row", false, {{"2024-05-01T10:00:00Z", "active"}},
       "2024-05-01T09:00:00Z", "active", true},
      {"no document, finished", false, std::nullopt, "2024-05-01T10:00:00Z", "completed", false},
      {"no document, finished, row differs", false, {{"2024-05-01T10:00:00Z", "active"}}, "2024-05-01T11:00:00Z",
       "completed", false},
      {"document without index row", true, std::nullopt, "2024-05-01T10:00:00Z", "active", false},
      {"active and newer", true, {{"2024-05-01T10:00:00Z", "active"}}, "2024-05-01T10:00:01Z", "active", true},
      {"active and newer across offsets", true, {{"2024-05-01T10:00:00Z", "active"}}, "2024-05-01 12:00:01+02:00",
       "active", true},
      {"active and newer by a nanosecond", true, {{"2024-05-01T10:00:00Z", "active"}},
       "2024-05-01T10:00:00.000000001Z", "active", true},
      {"active and older", true, {{"2024-05-01T10:00:00Z", "active"}}, "2024-05-01T09:59:59Z", "active", false},
      {"finished and the same", true, {{"2024-05-01T10:00:00Z", "completed"}}, "2024-05-01T10:00:00Z", "completed",
       true},
      {"finished and newer", true, {{"2024-05-01T10:00:00Z", "active"}}, "2024-05-01T10:00:01Z", "completed", false},
      {"same instant spelled otherwise", true, {{"2024-05-01T10:00:00Z", "completed"}},
       "2024-05-01T10:00:00+00:00", "completed", false},
      {"not a timestamp but the same", true, {{"soon", "active"}}, "soon", "active", true},
      {"not a timestamp", true, {{"soon", "active"}}, "later", "active", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalStateStore s;
    if (c.document) s.run_document("r1");
    if (c.row) s.report("r1", c.row->first, c.row->second);
    s.checkpoint("r1", R"({"id":"r1","session_id":"s","status":")" + c.status + R"(","created_at":"t","updated_at":")" +
                           c.updated_at + R"(","error_message":"from the checkpoint"})");
    auto restored = restore_local_index_state(s.db());
    ASSERT_TRUE(restored.has_value()) << restored.error().full_text();
    const auto error = s.value("SELECT error_message FROM agent_reports WHERE id='r1'");
    if (c.replayed) {
      EXPECT_EQ(error, "from the checkpoint");
      EXPECT_EQ(s.value("SELECT updated_at||'|'||status FROM agent_reports WHERE id='r1'"),
                c.updated_at + "|" + c.status);
    } else {
      EXPECT_EQ(error, c.row ? std::optional<std::string>("from the documents") : std::nullopt);
    }
  }
}

TEST(LocalStateOverlay, CheckpointValuesAndRefusals) {
  struct Case {
    const char* name;
    std::string payload;  // empty: a blob
    std::string error;    // empty: restored
    std::optional<std::string> context_json = std::nullopt;
    std::optional<std::string> messages = std::nullopt;
  };
  const std::string head = R"({"id":"r1","session_id":"s","status":"active","created_at":"t","updated_at":"u")";
  const Case cases[] = {
      {"structured context and messages", head + R"(,"context_json":{"b":[1, 2],"a":{}},"messages":[{"x":1}]})", "",
       R"({"a":{},"b":[1,2]})", R"([{"x":1}])"},
      {"text context stays", head + R"(,"context_json":"{ \"a\": 1 }","messages":"[]"})", "", R"({ "a": 1 })", "[]"},
      {"a member the index lacks", head + R"(,"foo":1})", "Unknown execution checkpoint field"},
      {"not an object", "[1]", "Invalid job checkpoint"},
      {"not text", "", "Invalid job checkpoint"},
      {"no id", R"({"status":"active"})", "Missing report ID"},
      {"a numeric id", R"({"id":5,"status":"active"})", "Missing report ID"},
      {"a structured value in another column", head + R"(,"error_message":{"a":1}})",
       "Unexpected structured value in error_message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalStateStore s;
    if (c.payload.empty()) {
      s.exec("INSERT INTO agent_run_state(id,payload) VALUES('r1',X'00')");
    } else {
      s.checkpoint("r1", c.payload);
    }
    auto restored = restore_local_index_state(s.db());
    if (!c.error.empty()) {
      ASSERT_FALSE(restored.has_value());
      EXPECT_EQ(restored.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(restored.has_value()) << restored.error().full_text();
    EXPECT_EQ(s.value("SELECT context_json FROM agent_reports WHERE id='r1'"), c.context_json);
    EXPECT_EQ(s.value("SELECT messages FROM agent_reports WHERE id='r1'"), c.messages);
  }

  const std::string deep = head + R"(,"context_json":)" + std::string(200, '[') + std::string(200, ']') + "}";
  for (const std::string& payload : {std::string("{\"id\":"), deep}) {
    SCOPED_TRACE(payload.substr(0, 40));
    LocalStateStore s;
    s.checkpoint("r1", payload);
    auto broken = restore_local_index_state(s.db());
    ASSERT_FALSE(broken.has_value());
    EXPECT_FALSE(broken.error().message().empty());
  }
}

}  // namespace
}  // namespace quillet::documents
