#include "documents/comparison/comparison_context.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "core/json/write.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/store/paths.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

std::string context_file(const std::string& kind, const std::string& id, json metadata, const std::string& body = "") {
  json header = {{"format", 1}, {"kind", kind}, {"id", id}, {"metadata", std::move(metadata)}};
  if (kind == "folder" || kind == "label") return core::json::write_compact(header);
  return body + "\n\n<!-- qlt-document\n" + core::json::write_compact(header) + "\n-->\n";
}

core::Result<void> context_schema(core::Connection& c) {
  return c.execute(
      "CREATE TABLE memo_selections(id TEXT, memo_id TEXT);"
      "CREATE TABLE memo_tags(memo_id TEXT, tag_id INTEGER);"
      "CREATE TABLE memo_categories(memo_id TEXT, category_id INTEGER);"
      "CREATE TABLE document_label_ids(kind TEXT, local_id INTEGER, portable_id TEXT);");
}

// A place to read from held in memory, and a database that is opened only when a test asks.
class ComparisonContextGathering : public ::testing::Test {
 protected:
  ComparisonDocumentSource source() {
    return [this](std::string_view path) -> core::Result<std::string> {
      ++reads_[std::string(path)];
      auto it = files_.find(std::string(path));
      if (it == files_.end()) return core::fail("no such file");
      return it->second;
    };
  }
  std::vector<std::string> available() const {
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : files_) paths.push_back(path);
    return paths;
  }
  void open(const std::string& sql) {
    ASSERT_TRUE(database_.init(dir_.path(), context_schema).has_value());
    ASSERT_TRUE(database_.with_connection([&](core::Connection& c) { return c.execute(sql); }).has_value());
  }
  ComparisonSide side_of(const std::string& path, json metadata) {
    ComparisonSide side;
    side.path = path;
    side.metadata = std::move(metadata);
    return side;
  }
  std::vector<std::string> ids_of(const ComparisonSide& side) {
    std::vector<std::string> ids;
    for (const json& d : side.context.documents) ids.push_back(d["kind"].get<std::string>() + ":" + d["id"].get<std::string>());
    return ids;
  }

  quillet::test_support::TempDir dir_{"comparison-context"};
  db::AppDatabase database_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> reads_;
};

TEST_F(ComparisonContextGathering, CollectsFolderLabelsAndLinks) {
  files_["folders/f1.json"] = context_file("folder", "f1", {{"placement", {{"parent", "group_root"}}}});
  files_["labels/t1.json"] = context_file("label", "t1", json::object());
  files_["notes/m2.md"] = context_file("note", "m2", json::object(), "linked");
  ComparisonSide side = side_of("notes/m1.md", {{"placement", {{"parent", "f1"}}},
                                                {"tags", {"t1", 5}},
                                                {"categories", {"c1"}},
                                                {"links", {{{"memo_b_id", "m2"}}, {{"memo_b_id", 3}}}}});
  gather_comparison_context(side, available(), source(), database_);
  EXPECT_EQ(ids_of(side), (std::vector<std::string>{"folder:f1", "label:t1", "note:m2"}));
  EXPECT_EQ(side.context.issues, std::vector<std::string>{"Related document is unavailable: labels/c1.json"});
  EXPECT_EQ(side.context.documents[2]["text"], "linked");
  EXPECT_EQ(side.context.documents[2]["truncated"], false);

  ComparisonSide bare;
  bare.path = "notes/x.md";
  bare.context.issues = {"kept"};
  gather_comparison_context(bare, available(), source(), database_);
  EXPECT_EQ(bare.context.issues, std::vector<std::string>{"kept"});
}

TEST_F(ComparisonContextGathering, FollowsFolderAncestorsAndSkipsOwnPath) {
  files_["folders/f1.json"] = context_file("folder", "f1", {{"placement", {{"parent", "f0"}}}});
  files_["folders/f0.json"] = context_file("folder", "f0", json::object());
  files_["notes/m1.md"] = context_file("note", "m1", json::object(), "self");
  ComparisonSide side = side_of("notes/m1.md", {{"placement", {{"parent", "f1"}}}, {"links", {{{"memo_b_id", "m1"}}}}});
  gather_comparison_context(side, available(), source(), database_);
  EXPECT_EQ(ids_of(side), (std::vector<std::string>{"folder:f0", "folder:f1"}));
  EXPECT_TRUE(side.context.issues.empty());
  EXPECT_EQ(reads_.count("notes/m1.md"), 0u);
}

TEST_F(ComparisonContextGathering, ReadsOnlyAvailablePathsThatNameTheirDocument) {
  // Ids that would lead out of the place are never read: they are not among the available paths.
  files_["notes/m3.md"] = context_file("note", "other", json::object(), "x");
  ComparisonSide side = side_of("notes/m1.md", {{"links", {{{"memo_b_id", "../../secret"}}, {{"memo_b_id", "/etc/x"}},
                                                          {{"memo_b_id", "m3"}}}}});
  gather_comparison_context(side, available(), source(), database_);
  EXPECT_TRUE(side.context.documents.empty());
  // Ids that cannot be file names are named by their hashed stems, as the store writes them.
  std::vector<std::string> issues{"Could not read related document: notes/m3.md",
                                  "Related document is unavailable: " + document_relative_path("note", "/etc/x"),
                                  "Related document is unavailable: " + document_relative_path("note", "../../secret")};
  std::sort(issues.begin() + 1, issues.end());
  EXPECT_EQ(side.context.issues, issues);
  EXPECT_EQ(reads_.size(), 1u);
}

TEST_F(ComparisonContextGathering, RelatedNotesWithUnusualIdsAreFoundWhereTheStoreWritesThem) {
  const std::string id = "Work.2024 \u00e9";
  const std::string path = document_relative_path("note", id);
  ASSERT_NE(path, "notes/" + id + ".md");
  files_[path] = context_file("note", id, json::object(), "linked");
  ComparisonSide side = side_of("notes/m1.md", {{"links", {{{"memo_b_id", id}}}}});
  gather_comparison_context(side, available(), source(), database_);
  ASSERT_EQ(side.context.documents.size(), 1u);
  EXPECT_EQ(side.context.documents[0]["id"], id);
  EXPECT_TRUE(side.context.issues.empty());
}

TEST_F(ComparisonContextGathering, LimitsAndTruncation) {
  json links = json::array();
  for (int i = 0; i < 70; ++i) {
    const std::string id = "n" + std::to_string(100 + i);
    files_["notes/" + id + ".md"] = context_file("note", id, json::object(), "t");
    links.push_back({{"memo_b_id", id}});
  }
  ComparisonSide side = side_of("notes/m1.md", {{"links", links}});
  gather_comparison_context(side, available(), source(), database_);
  EXPECT_EQ(side.context.documents.size(), 64u);
  EXPECT_EQ(side.context.issues, std::vector<std::string>{"Some context was omitted; open the related memo separately."});

  const Document long_note = make_checksummed_document("note", "l", json::object(), std::string(20001, 'a')).value();
  EXPECT_EQ(related_document_json(long_note)["text"].get<std::string>().size(), 20000u);
  EXPECT_EQ(related_document_json(long_note)["truncated"], true);
  const Document exact = make_checksummed_document("note", "l", json::object(), std::string(20000, 'a')).value();
  EXPECT_EQ(related_document_json(exact)["truncated"], false);
}

TEST_F(ComparisonContextGathering, LinkedPassagesFromTheDatabaseOrTheNotes) {
  files_["notes/m2.md"] = context_file("note", "m2", {{"selections", {{{"id", "s2"}}}}}, "two");
  files_["notes/m3.md"] = context_file("note", "m3", {{"selections", {{{"id", "s3"}}}}}, "three");
  const json metadata = {{"selections", {{{"id", "s1"}}}},
                         {"selectionLinks", {{{"selection_a_id", "s1"}, {"selection_b_id", "s2"}},
                                             {{"selection_a_id", "s1"}, {"selection_b_id", "s1"}}}}};

  // Without a database, the notes are searched for the passage.
  ComparisonSide searched = side_of("notes/m1.md", metadata);
  gather_comparison_context(searched, available(), source(), database_);
  EXPECT_EQ(ids_of(searched), std::vector<std::string>{"note:m2"});
  EXPECT_TRUE(searched.context.issues.empty());

  // With the database, the passage's memo comes from its query and no note is searched.
  open("INSERT INTO memo_selections VALUES ('s2', 'm2');");
  files_["notes/m0.md"] = context_file("note", "m0", json::object(), "zero");
  reads_.clear();
  ComparisonSide queried = side_of("notes/m1.md", metadata);
  gather_comparison_context(queried, available(), source(), database_);
  EXPECT_EQ(ids_of(queried), std::vector<std::string>{"note:m2"});
  EXPECT_EQ(reads_, (std::map<std::string, int>{{"notes/m2.md", 1}}));

  ComparisonSide lost = side_of("notes/m1.md", {{"selectionLinks", {{{"selection_a_id", "s9"}}}}});
  gather_comparison_context(lost, available(), source(), database_);
  EXPECT_EQ(lost.context.issues, std::vector<std::string>{"A linked passage is unavailable in this preview."});
}

TEST_F(ComparisonContextGathering, ALabelShowsItsMemos) {
  std::string sql = "INSERT INTO document_label_ids VALUES ('tag', 1, 't1');";
  for (int i = 0; i < 25; ++i) {
    const std::string id = "m" + std::to_string(10 + i);
    files_["notes/" + id + ".md"] = context_file("note", id, json::object(), "x");
    sql += "INSERT INTO memo_tags VALUES ('" + id + "', 1);";
  }
  open(sql);
  ComparisonSide side = side_of("labels/t1.json", json::object());
  gather_comparison_context(side, available(), source(), database_);
  EXPECT_EQ(side.context.documents.size(), 20u);
  EXPECT_TRUE(side.context.issues.empty());
}

TEST(LibraryListing, RegularFilesOfTheDocumentFolders) {
  quillet::test_support::TempDir dir{"library-listing"};
  const std::filesystem::path library = dir.path() / "library";
  std::filesystem::create_directories(library / "notes" / "sub");
  std::filesystem::create_directories(library / "labels");
  std::ofstream(library / "notes" / "a.md") << "x";
  std::ofstream(library / "labels" / "t.json") << "x";
  std::ofstream(library / "other.md") << "x";
  std::filesystem::create_symlink(library / "notes" / "a.md", library / "notes" / "link.md");
  auto listed = list_library_documents(library);
  ASSERT_TRUE(listed.has_value()) << listed.error().full_text();
  std::sort(listed->begin(), listed->end());
  EXPECT_EQ(*listed, (std::vector<std::string>{"labels/t.json", "notes/a.md"}));
  EXPECT_TRUE(list_library_documents(dir.path() / "missing").value().empty());
}

}  // namespace
}  // namespace quillet::documents
