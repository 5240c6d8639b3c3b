#include "documents/store/records.h"

#include <string>

#include <gtest/gtest.h>

#include "core/sqlite.h"
#include "documents/shared_folders/assignments.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

using namespace std::chrono_literals;

class DocumentRecords : public ::testing::Test {
 protected:
  std::string text(const std::string& sql) {
    auto st = store_.db().prepare(sql);
    EXPECT_TRUE(st.has_value()) << sql;
    auto value = st->query_one([](const core::Statement& row) { return row.column_text(0); });
    EXPECT_TRUE(value.has_value());
    return value->value_or("<none>");
  }
  test_support::TestStore store_;
};

TEST_F(DocumentRecords, ChecksumsOrFreshDirtyMarks) {
  Document plain;
  Document summed;
  summed.checksum = std::string(64, 'a');
  ASSERT_TRUE(record_document_checksums(store_.db(), {}).has_value());
  EXPECT_EQ(text("SELECT count(*) FROM document_records"), "0");

  ASSERT_TRUE(record_document_checksums(store_.db(), {{"notes/a.md", plain}, {"notes/b.md", summed}}).has_value());
  const std::string first = text("SELECT checksum FROM document_records WHERE path='notes/a.md'");
  EXPECT_TRUE(first.starts_with("dirty:"));
  EXPECT_EQ(first.size(), 42u);
  EXPECT_EQ(text("SELECT checksum FROM document_records WHERE path='notes/b.md'"), std::string(64, 'a'));

  ASSERT_TRUE(record_document_checksums(store_.db(), {{"notes/a.md", plain}}).has_value());
  EXPECT_NE(text("SELECT checksum FROM document_records WHERE path='notes/a.md'"), first);
  EXPECT_EQ(text("SELECT count(*) FROM document_records"), "2");  // other paths stay
}

TEST_F(DocumentRecords, CaseClashFoldsOnlyAsciiLetters) {
  store_.exec("INSERT INTO document_records(path,checksum) VALUES('notes/abc.md','x'),('notes/\xC3\x89.md','y')");
  struct Case {
    const char* path;
    bool clash;
  };
  for (const Case& c : {Case{"notes/ABC.md", true}, Case{"notes/abc.md", false}, Case{"notes/\xC3\xA9.md", false},
                        Case{"notes/other.md", false}}) {
    SCOPED_TRACE(c.path);
    auto clash = document_path_case_clash(store_.db(), c.path);
    ASSERT_TRUE(clash.has_value());
    EXPECT_EQ(*clash, c.clash);
  }
}

TEST_F(DocumentRecords, JournalStampsAndTrimming) {
  const core::UtcInstant whole = *core::parse_rfc3339("2024-05-01T09:30:12Z");
  ASSERT_TRUE(append_document_journal(store_.db(), "sync", std::nullopt, "started", whole).has_value());
  ASSERT_TRUE(append_document_journal(store_.db(), "save", "notes/a.md", "saved", whole + 123456us).has_value());
  EXPECT_EQ(text("SELECT at || '|' || operation || '|' || coalesce(document,'NULL') FROM document_journal "
                 "WHERE operation='sync'"),
            "2024-05-01T09:30:12+00:00|sync|NULL");
  EXPECT_EQ(text("SELECT at FROM document_journal WHERE operation='save'"), "2024-05-01T09:30:12.123456+00:00");

  // Seven days later to the microsecond, the first row is older than the bound and the second is not.
  ASSERT_TRUE(trim_document_journal(store_.db(), whole + 7 * 24h + 1us).has_value());
  EXPECT_EQ(text("SELECT group_concat(operation) FROM document_journal"), "save");
}

TEST_F(DocumentRecords, OriginIsRecordedOnceAndMarksRouting) {
  struct Case {
    const char* path;
    const char* origin;
    const char* error;  // empty: recorded
  };
  const Case cases[] = {
      {"notes/a.md", "local", ""},
      {"notes/b.md", "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", ""},
      {"runs/c.md", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", ""},
      {"folders/d.json", "6ba7b8109dad11d180b400c04fd430c8", ""},
      {"labels/e.json", "urn:uuid:6ba7b810-9dad-11d1-80b4-00c04fd430c8", ""},
      {"notes/f.md", "Local", "Invalid document origin"},
      {"notes/f.md", "", "Invalid document origin"},
      {"notes/f.md", "shared", "Invalid document origin"},
      {"assets/a.png", "local", "Invalid Shared folder document path"},
      {"notes/a.json", "local", "Invalid Shared folder document path"},
      {"notes/x/a.md", "local", "Invalid Shared folder document path"},
      {"library/notes/a.md", "local", "Invalid Shared folder document path"},
      {"", "nonsense", "Invalid Shared folder document path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.origin);
    auto recorded = record_document_origin(store_.db(), c.path, c.origin);
    if (*c.error == '\0') {
      ASSERT_TRUE(recorded.has_value()) << recorded.error().full_text();
    } else {
      ASSERT_FALSE(recorded.has_value());
      EXPECT_EQ(recorded.error().message(), c.error);
    }
  }
  EXPECT_EQ(text("SELECT count(*) FROM document_origins"), "5");
  EXPECT_EQ(text("SELECT origin_id FROM document_origins WHERE document_path='notes/b.md'"),
            "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");  // stored as given
  EXPECT_EQ(text("SELECT count(*) FROM document_routing_dirty"), "5");

  store_.exec("DELETE FROM document_routing_dirty");
  ASSERT_TRUE(record_document_origin(store_.db(), "notes/a.md", "6ba7b810-9dad-11d1-80b4-00c04fd430c8").has_value());
  EXPECT_EQ(text("SELECT origin_id FROM document_origins WHERE document_path='notes/a.md'"), "local");
  EXPECT_EQ(text("SELECT count(*) FROM document_routing_dirty"), "0");

  ASSERT_TRUE(clear_routing_dirty(store_.db()).has_value());
}

}  // namespace
}  // namespace quillet::documents
