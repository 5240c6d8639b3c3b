#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application_api/screen/screen_reads.h"
#include "core/text.h"
#include "documents/store/store_tables.h"
#include "memo_search/search_test_fixture.h"

namespace quillet::application_api::screen {
namespace {

namespace types = application_api_types;
using Group = types::ContextMetadataGroup;

class SavedContextMetadata : public memo_search::search_fixture::SearchDatabase {
 protected:
  void SetUp() override {
    SearchDatabase::SetUp();
    ASSERT_TRUE(with_db([](core::Connection& c) { return documents::ensure_document_store_tables(c); }));
  }

  core::Result<types::ContextSavedMetadata> read(const std::string& memo_id, const std::vector<Group>& groups) {
    return with_db([&](core::Connection& c) { return saved_context_metadata_on(c, memo_id, groups); });
  }
};

TEST_F(SavedContextMetadata, TitlesAreCutAtACharacterBoundaryWithin512Bytes) {
  // "€" is three bytes: placed at bytes 511 to 513 (counted from 1), the cut moves back to byte 510.
  const std::string euro_across_the_limit = core::concat({std::string(510, 'a'), "\xE2\x82\xAC", "tail"});
  struct Case {
    const char* name;
    std::string title;
    std::string kept;
    bool truncated;
  };
  const std::vector<Case> cases = {
      {"empty", "", "", false},
      {"short", "Groceries", "Groceries", false},
      {"exactly 512 bytes", std::string(512, 'x'), std::string(512, 'x'), false},
      {"600 ASCII bytes", std::string(600, 'x'), std::string(512, 'x'), true},
      {"character across the limit", euro_across_the_limit, std::string(510, 'a'), true},
      {"character ending on the limit", core::concat({std::string(509, 'a'), "\xE2\x82\xAC", "z"}),
       core::concat({std::string(509, 'a'), "\xE2\x82\xAC"}), true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string id = core::concat({"memo-", std::to_string(i)});
    memo({.id = id, .content = "body", .title = c.title});
    auto metadata = read(id, {Group::Labels});
    ASSERT_TRUE(metadata) << metadata.error().full_text();
    EXPECT_EQ(metadata->memo_id, id);
    EXPECT_TRUE(metadata->revision.starts_with("doc:"));
    EXPECT_EQ(metadata->title, c.kept);
    EXPECT_EQ(metadata->title_total_bytes.value, c.title.size());
    EXPECT_EQ(metadata->title_truncated, c.truncated);
  }
}

TEST_F(SavedContextMetadata, OnlyTheAskedGroupsAreFilled) {
  memo({.id = "memo-1", .content = "body", .title = "Notes"});
  const std::int64_t work = tag("work");
  const std::int64_t home = category("home");
  tag_memo("memo-1", work);
  categorize("memo-1", home);
  const types::ContextLabels labels{.tag_ids = {std::to_string(work)}, .category_ids = {std::to_string(home)}};
  struct Case {
    const char* name;
    std::vector<Group> groups;
    bool labels;
    bool folder;
  };
  const std::vector<Case> cases = {
      {"labels", {Group::Labels}, true, false},
      {"folder", {Group::Folder}, false, true},
      {"both", {Group::Folder, Group::Labels}, true, true},
      {"repeats change nothing", {Group::Folder, Group::Folder, Group::Labels, Group::Labels}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto metadata = read("memo-1", c.groups);
    ASSERT_TRUE(metadata) << metadata.error().full_text();
    EXPECT_EQ(metadata->labels, c.labels ? std::optional(labels) : std::nullopt);
    ASSERT_EQ(metadata->folder.has_value(), c.folder);
    if (c.folder) {
      EXPECT_TRUE(metadata->folder->parent_folder_id.has_value());
      EXPECT_EQ(metadata->folder->draft_destination_folder_id, std::nullopt);
    }
  }
}

TEST_F(SavedContextMetadata, AMemoWithoutARowIsAPlainFailure) {
  auto metadata = read("missing", {Group::Labels});
  ASSERT_FALSE(metadata);
  EXPECT_EQ(core::find_api_error(metadata.error()), nullptr);
}

}  // namespace
}  // namespace quillet::application_api::screen
