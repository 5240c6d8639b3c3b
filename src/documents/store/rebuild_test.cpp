#include "documents/store/rebuild.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "documents/store/paths.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

Document rebuilt_document(const std::string& kind, const std::string& id,
                          nlohmann::json metadata = nlohmann::json::object()) {
  Document d;
  d.kind = kind;
  d.id = id;
  d.metadata = std::move(metadata);
  return d;
}

class DocumentRebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.memo({.id = "kept", .content = "a"});
    store_.memo({.id = "gone", .content = "b"});
    store_.exec(
        "INSERT INTO agent_reports(id,session_id,status,created_at,updated_at) VALUES"
        "('done','s','completed','t','t'),('running','s','active','t','t');"
        "INSERT INTO tags(id,name) VALUES(1,'kept tag'),(2,'gone tag'),(3,'unmapped');"
        "INSERT INTO categories(id,name) VALUES(2,'gone category');"
        "INSERT INTO document_label_ids VALUES('tag',1,'p-kept'),('tag',2,'p-gone'),('Tag',2,'p-cat');"
        "INSERT INTO document_records VALUES('notes/stale.md','x');"
        "INSERT INTO document_dirty VALUES('note','kept');");
    appliers_.note = [this](core::Connection&, const Document& d) -> core::Result<void> {
      applied_ += d.kind + ":" + d.id + " ";
      return {};
    };
    appliers_.label = appliers_.note;
    appliers_.run = appliers_.note;
    appliers_.folders_and_links = [this](core::Connection&, const DocumentMap&) -> core::Result<void> {
      applied_ += "folders ";
      return {};
    };
  }
  std::string column(const std::string& sql) {
    auto st = store_.db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql;
    return st->query_one([](const core::Statement& r) { return r.column_text(0); })->value_or("<none>");
  }
  DocumentMap library() {
    DocumentMap map;
    for (Document d :
         {rebuilt_document("note", "kept"), rebuilt_document("label", "p-kept"), rebuilt_document("note", "Gone")}) {
      map.emplace(document_relative_path(d.kind, d.id), d);
    }
    return map;
  }

  test_support::TestStore store_;
  DocumentAppliers appliers_ = default_document_appliers();
  std::string applied_;
};

TEST_F(DocumentRebuild, DeletesWhatNoDocumentBacksAndAppliesInOrder) {
  ASSERT_TRUE(rebuild_documents(store_.db(), library(), appliers_).has_value());
  EXPECT_EQ(column("SELECT group_concat(id) FROM memos"), "kept");  // "Gone" differs in case: no backing
  EXPECT_EQ(column("SELECT group_concat(id) FROM agent_reports"), "running");
  EXPECT_EQ(column("SELECT group_concat(name) FROM tags ORDER BY id"), "kept tag,unmapped");
  EXPECT_EQ(column("SELECT count(*) FROM categories"), "0");  // kind "Tag" is not "tag"
  EXPECT_EQ(applied_, "label:p-kept note:Gone note:kept folders ");
  EXPECT_EQ(column("SELECT group_concat(path) FROM document_records ORDER BY path"),
            "labels/p-kept.json,notes/Gone.md,notes/kept.md");
  EXPECT_TRUE(column("SELECT checksum FROM document_records WHERE path='notes/kept.md'").starts_with("dirty:"));
  EXPECT_EQ(column("SELECT count(*) FROM document_dirty"), "0");
  EXPECT_EQ(column("SELECT count(*) FROM document_rebuild_guard"), "0");
}

TEST_F(DocumentRebuild, AnyFailureLeavesTheDatabaseAsItWas) {
  appliers_.folders_and_links = [](core::Connection&, const DocumentMap&) -> core::Result<void> {
    return core::fail("Invalid folder");
  };
  auto failed = rebuild_documents(store_.db(), library(), appliers_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Invalid folder");
  EXPECT_EQ(column("SELECT group_concat(id) FROM memos ORDER BY id"), "gone,kept");
  EXPECT_EQ(column("SELECT count(*) FROM tags"), "3");
  EXPECT_EQ(column("SELECT group_concat(path) FROM document_records"), "notes/stale.md");
  EXPECT_EQ(column("SELECT count(*) FROM document_dirty"), "1");
  EXPECT_TRUE(store_.db().is_autocommit());

  store_.exec("INSERT INTO document_label_ids VALUES('tag',1.5,'p-fraction')");
  failed = rebuild_documents(store_.db(), library(), appliers_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Invalid label");

  store_.exec("BEGIN");
  failed = rebuild_documents(store_.db(), library(), appliers_);
  store_.exec("ROLLBACK");
  ASSERT_FALSE(failed.has_value());
}

TEST_F(DocumentRebuild, LabelsAndRunsBecomeRows) {
  DocumentMap map;
  const Document tag = rebuilt_document("label", "p-new", {{"kind", "tag"}, {"name", "fresh"}, {"color", "#fff"}});
  const Document run = rebuilt_document(
      "run", "r2", {{"id", "r2"}, {"session_id", "s"}, {"status", "failed"}, {"created_at", "t"}, {"updated_at", "t"}});
  map.emplace(document_relative_path("label", tag.id), tag);
  map.emplace(document_relative_path("run", run.id), run);
  DocumentAppliers appliers = default_document_appliers();
  appliers.note = [](core::Connection&, const Document&) -> core::Result<void> { return {}; };
  ASSERT_TRUE(rebuild_documents(store_.db(), map, appliers).has_value());
  // The new label takes the id after both the table's and the mapping's largest (3 and 2).
  EXPECT_EQ(column("SELECT id || name || color FROM tags WHERE name='fresh'"), "4fresh#fff");
  EXPECT_EQ(column("SELECT local_id FROM document_label_ids WHERE portable_id='p-new'"), "4");
  EXPECT_EQ(column("SELECT status FROM agent_reports WHERE id='r2'"), "failed");

  map.at(document_relative_path("run", "r2")).metadata["status"] = "active";
  auto running = rebuild_documents(store_.db(), map, appliers);
  ASSERT_FALSE(running.has_value());
  EXPECT_EQ(running.error().message(), "Cannot import a running agent");
}

}  // namespace
}  // namespace quillet::documents
