#include "documents/import/keep_both.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/codec/checksum_encoding.h"
#include "documents/import/import_fixture.h"

namespace quillet::documents {
namespace {

Document remote_note(nlohmann::json metadata, std::string body) {
  return *make_checksummed_document("note", "n1", std::move(metadata), std::move(body));
}

class KeepBoth : public ::testing::Test {
 protected:
  test_support::ImportStore store_;
};

TEST_F(KeepBoth, MakesAnIndependentNoteWithNewIdentities) {
  const nlohmann::json metadata = {
      {"memo", {{"title", "Plan"}}},
      {"notifications", {{{"id", "n"}}}},
      {"plans", {{{"id", "p1"}, {"selection", "s1"}}}},
      {"selections", {{{"id", "s1"}}}},
      {"files", {{{"id", "f1"}, {"filename", "a.png"}, {"asset", "assets/x.png"}},
                 {{"id", "f2"}, {"filename", "a.png.txt"}}}},
  };
  const Document remote = remote_note(metadata, "see [[s1]] and ![](a.png) and a.png.txt");
  auto copy = keep_both_copy(remote, std::string(64, 'b'));
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();

  EXPECT_NE(copy->id, "n1");
  EXPECT_EQ(copy->metadata["memo"]["title"], "Plan (conflict copy)");
  EXPECT_EQ(copy->metadata["notifications"], nlohmann::json::array());
  const std::string s1 = copy->metadata["selections"][0]["id"];
  EXPECT_NE(s1, "s1");
  EXPECT_EQ(copy->metadata["plans"][0]["selection"], s1) << "references follow the new id";
  const std::string a = copy->metadata["files"][0]["filename"];
  EXPECT_TRUE(a.ends_with("-a.png")) << a;
  // The shorter name sorts first and is replaced first, also inside the longer one, whose own new name then
  // replaces what is left of it.
  const std::string longer = copy->metadata["files"][1]["filename"];
  EXPECT_TRUE(longer.starts_with(a.substr(0, 37)) && longer.ends_with("-a.png.txt")) << longer;
  EXPECT_EQ(copy->body, "see [[" + s1 + "]] and ![](" + a + ") and " + longer);

  auto again = keep_both_copy(remote, std::string(64, 'b'));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->id, copy->id) << "the same pair of versions gives the stored copy";
  auto other = keep_both_copy(remote, std::string(64, 'c'));
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(other->id, copy->id);
}

TEST_F(KeepBoth, APlainNoteGetsOnlyANewIdAndTheSuffix) {
  auto copy = keep_both_copy(remote_note({{"memo", {{"title", "T"}}}}, "body n1"), "l");
  ASSERT_TRUE(copy.has_value()) << copy.error().full_text();
  EXPECT_EQ(copy->body, "body n1") << "the note's own id is not a renamed text";
  EXPECT_EQ(copy->metadata, (nlohmann::json{{"memo", {{"title", "T (conflict copy)"}}},
                                            {"notifications", nlohmann::json::array()}}));

  auto untitled = keep_both_copy(remote_note({{"memo", {{"title", 3}}}}, ""), "l");
  ASSERT_TRUE(untitled.has_value());
  EXPECT_EQ(untitled->metadata["memo"]["title"], 3);
}

TEST_F(KeepBoth, Refusals) {
  const Document label = test_support::tag_label("t1", "x");
  EXPECT_EQ(keep_both_copy(label, "l").error().message(), "Keep both applies to notes");
  auto bad = keep_both_copy(remote_note({{"files", {{{"asset", "a"}}}}}, ""), "l");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "Invalid attachment filename");
  EXPECT_FALSE(std::filesystem::exists(store_.store() / "exchange" / "copies")) << "nothing was written";
}

TEST(JsonStringRewrite, ReplacesInValuesNotKeys) {
  nlohmann::json value = {{"ab", {"xab", 1, true, nullptr, {{"ab", "ab-ab"}}}}};
  rewrite_json_strings(value, {{"ab", "Z"}, {"Zx", "never"}});
  EXPECT_EQ(value, (nlohmann::json{{"ab", {"xZ", 1, true, nullptr, {{"ab", "Z-Z"}}}}}));
}

}  // namespace
}  // namespace quillet::documents
