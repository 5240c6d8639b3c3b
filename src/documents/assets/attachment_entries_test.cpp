#include "documents/assets/attachment_entries.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillet::documents {
namespace {

using nlohmann::json;

TEST(AttachmentEntries, MatchingByIdAndFileName) {
  const json entries = json::array({
      "not an object",
      {{"id", "1"}, {"filename", "a.png"}, {"asset", "first"}},
      {{"id", "1"}, {"filename", "a.png"}, {"asset", "second"}},
      {{"filename", "b.png"}},
      {{"id", nullptr}, {"filename", "c.png"}},
      {{"id", 2}, {"filename", "d.png"}},
  });
  struct Case {
    const char* name;
    json entry;
    int index;  // into `entries`, -1 for none
  };
  const Case cases[] = {
      {"the first of two equal entries", {{"id", "1"}, {"filename", "a.png"}}, 1},
      {"another file name", {{"id", "1"}, {"filename", "A.png"}}, -1},
      {"a missing id matches a missing id", {{"filename", "b.png"}}, 3},
      {"a missing id matches a null id", {{"filename", "c.png"}}, 4},
      {"values compare as JSON", {{"id", "2"}, {"filename", "d.png"}}, -1},
      {"a number id", {{"id", 2}, {"filename", "d.png"}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json* found = find_matching_file_entry(entries, c.entry);
    EXPECT_EQ(found, c.index < 0 ? nullptr : &entries[static_cast<std::size_t>(c.index)]);
    auto required = require_reviewed_file_entry(entries, c.entry);
    if (c.index < 0) {
      EXPECT_EQ(required.error().full_text(), "Reviewed attachment projection changed");
    } else {
      EXPECT_EQ(required.value(), found);
    }
  }
  EXPECT_EQ(find_matching_file_entry(json::object(), {{"id", "1"}, {"filename", "a.png"}}), nullptr);
}

TEST(AttachmentEntries, PreviousAssetsAndCaptureContext) {
  PreviousAssets previous;
  record_previous_asset(previous, "a.png", {{"asset", nullptr}});
  record_previous_asset(previous, "a.png", {{"asset", "assets/x.png"}});  // the first entry of a name wins
  record_previous_asset(previous, "b.png", {{"asset", "assets/y.png"}});
  record_previous_asset(previous, "c.png", {{"asset", 5}});
  EXPECT_EQ(previous, (PreviousAssets{{"a.png", std::nullopt}, {"b.png", "assets/y.png"}, {"c.png", std::nullopt}}));

  const core::Error wrapped = with_capture_context(core::Error("Attachment is not a regular file"), "a b.png");
  EXPECT_EQ(wrapped.message(), "Cannot capture attachment a b.png");
  EXPECT_EQ(wrapped.full_text(), "Cannot capture attachment a b.png: Attachment is not a regular file");
}

}  // namespace
}  // namespace quillet::documents
