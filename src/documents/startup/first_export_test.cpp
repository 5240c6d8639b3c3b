#include "documents/startup/first_export.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "documents/startup/test_startup.h"
#include "documents/store/store_tables.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;
using test_support::query_text;
using test_support::read_all;
using test_support::StartupFolder;

constexpr const char* kExportRows = R"sql(
INSERT INTO memos (id, content, title, created_at, source_text)
  VALUES ('m1', 'see a.png', 'One', '2024-05-01T10:00:00Z', 'see a.png'),
         ('m2', 'two', 'Two', '2024-05-02T10:00:00Z', 'two');
INSERT INTO memo_files (id, memo_id, filename, original_name, mime_type, created_at)
  VALUES ('f1', 'm1', 'a.png', 'a.png', 'image/png', '2024-05-01T10:00:00Z');
INSERT INTO memo_plans (id, owner_memo_id, kind, created_at, updated_at)
  VALUES ('p-new', 'm1', 'agent', 'a', 'a'), ('p-known', 'm2', 'reminder', 'a', 'a');
INSERT INTO agent_reports (id, session_id, status, created_at, updated_at, memo_id)
  VALUES ('r-running', 's', 'active', 'a', 'a', 'm1');
)sql";

void fill_export_folder(StartupFolder& folder) {
  folder.write_earlier_layout(kExportRows);
  std::ofstream(memo_files_root() / "a.png", std::ios::binary) << "png bytes";
  (void)folder.with([](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(ensure_document_store_tables(c));
    return c.execute("INSERT INTO document_agent_activity VALUES('p-known',0,'2023-01-01T00:00:00Z')");
  });
}

core::Result<void> export_once(StartupFolder& folder, const ExportProbe& probe = {}) {
  return folder.with([&](core::Connection& c) { return export_database_to_store(c, folder.store(), true, probe); });
}

class FirstExport : public ::testing::Test {
 protected:
  void SetUp() override { fill_export_folder(folder_); }
  core::Result<void> export_once(const ExportProbe& probe = {}) { return documents::export_once(folder_, probe); }
  std::string text(const std::string& sql) { return folder_.text(sql); }

  StartupFolder folder_;
};

TEST_F(FirstExport, WritesEveryDocumentThenTheMarker) {
  auto exported = export_once();
  ASSERT_TRUE(exported.has_value()) << exported.error().full_text();
  const fs::path store = folder_.store();
  EXPECT_EQ(read_all(store / "initialized.json"), "{\"format\":1}\n");
  EXPECT_TRUE(fs::is_regular_file(store / "library" / "notes" / "m1.md"));
  EXPECT_TRUE(fs::is_regular_file(store / "library" / "notes" / "m2.md"));
  EXPECT_FALSE(fs::exists(store / "library" / "runs" / "r-running.md"));
  EXPECT_TRUE(fs::is_directory(store / "library" / "assets"));
  struct stat st {};
  ASSERT_EQ(::stat((store / "migration.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(text("SELECT enabled_at FROM document_agent_activity WHERE plan_id='p-new'"), "1970-01-01T00:00:00Z");
  EXPECT_EQ(text("SELECT active || enabled_at FROM document_agent_activity WHERE plan_id='p-known'"),
            "02023-01-01T00:00:00Z");
  EXPECT_EQ(text("SELECT group_concat(path) FROM (SELECT path FROM document_records ORDER BY path)"),
            "notes/m1.md,notes/m2.md");
}

TEST(FirstExportChecks, AFailedCheckLeavesNoMarkerAndTheNextAttemptExportsAgain) {
  struct Case {
    const char* name;
    ExportStep at;
    std::function<void(const fs::path& store)> act;
    bool fail;
    std::string error;
    bool retry_succeeds;
  };
  const std::vector<Case> cases = {
      {"a document is missing when read back", ExportStep::documents_written,
       [](const fs::path& store) { fs::remove(store / "library" / "notes" / "m2.md"); }, false,
       std::string(kVerificationFailed), true},
      {"a document was changed", ExportStep::documents_written,
       [](const fs::path& store) {
         const fs::path note = store / "library" / "notes" / "m2.md";
         std::string text = read_all(note);
         text.replace(text.find("two"), 3, "TWO");
         fs::remove(note);
         std::ofstream(note, std::ios::binary) << text;
       },
       false, "Document is incomplete or modified outside the app; import it explicitly", true},
      // The asset stays damaged in the library, so the next attempt fails the same way.
      {"an attachment is damaged", ExportStep::documents_written,
       [](const fs::path& store) {
         for (const auto& entry : fs::directory_iterator(store / "library" / "assets")) {
           fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
           std::ofstream(entry.path(), std::ios::binary) << "damaged";
         }
       },
       false, "Attachment integrity check failed", false},
      {"the marker cannot be written", ExportStep::marker, nullptr, true, "injected", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StartupFolder folder;
    fill_export_folder(folder);
    const fs::path store = folder.store();
    auto failed = export_once(folder, [&](ExportStep step) -> core::Result<void> {
      if (step != test.at) return {};
      if (test.act) test.act(store);
      if (test.fail) return core::fail("injected");
      return {};
    });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), test.error);
    EXPECT_FALSE(fs::exists(store / "initialized.json"));
    EXPECT_EQ(folder.text("SELECT count(*) FROM main.memos"), "2");
    struct stat first {};
    ASSERT_EQ(::stat((store / "migration.db").c_str(), &first), 0);

    auto again = export_once(folder);
    EXPECT_EQ(again.has_value(), test.retry_succeeds);
    EXPECT_EQ(fs::exists(store / "initialized.json"), test.retry_succeeds);
    struct stat later {};
    ASSERT_EQ(::stat((store / "migration.db").c_str(), &later), 0);
    EXPECT_EQ(first.st_ino, later.st_ino);  // the safety copy is made once
  }
}

TEST_F(FirstExport, IdentitiesThatDifferOnlyByCaseStopBeforeAnyFile) {
  (void)folder_.with([](core::Connection& c) {
    return c.execute("INSERT INTO memos (id, content, created_at) VALUES ('Ab', 'x', 'a'), ('aB', 'y', 'a')");
  });
  auto exported = export_once();
  ASSERT_FALSE(exported.has_value());
  EXPECT_EQ(exported.error().message(), kCaseCollision);
  EXPECT_FALSE(fs::exists(folder_.store() / "library"));
  EXPECT_FALSE(fs::exists(folder_.store() / "initialized.json"));
}

TEST(FirstExportOfCurrentLayout, AnEmptyIndexWritesOnlyTheMarker) {
  StartupFolder folder;
  auto exported = folder.database().with_connection([&](core::Connection& c) -> core::Result<void> {
    QUILLET_TRY(ensure_document_store_tables(c));
    return export_database_to_store(c, folder.store(), false);
  });
  ASSERT_TRUE(exported.has_value()) << exported.error().full_text();
  EXPECT_EQ(read_all(folder.store() / "initialized.json"), "{\"format\":1}\n");
  EXPECT_FALSE(fs::exists(folder.store() / "migration.db"));
  EXPECT_FALSE(fs::exists(folder.store() / "library" / "notes"));
}

TEST(DocumentMaps, EqualOnlyWithTheSameKeysAndFields) {
  Document a;
  a.kind = "note";
  a.id = "n";
  a.metadata = nlohmann::json{{"x", 1}};
  a.body = "b";
  a.checksum = "c";
  const DocumentMap base{{"notes/n.md", a}};
  EXPECT_TRUE(document_maps_equal(base, base));
  EXPECT_TRUE(document_maps_equal({}, {}));
  struct Case {
    const char* name;
    DocumentMap other;
  };
  Document body = a, metadata = a, checksum = a;
  body.body = "c";
  metadata.metadata["x"] = 2;
  checksum.checksum = "d";
  for (const Case& test : {Case{"other key", {{"notes/m.md", a}}}, Case{"more", {{"notes/n.md", a}, {"z", a}}},
                           Case{"body", {{"notes/n.md", body}}}, Case{"metadata", {{"notes/n.md", metadata}}},
                           Case{"checksum", {{"notes/n.md", checksum}}}}) {
    SCOPED_TRACE(test.name);
    EXPECT_FALSE(document_maps_equal(base, test.other));
  }
}

}  // namespace
}  // namespace quillet::documents
