#include "sync_engine/document_checksums.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/text.h"

namespace quillet::sync {
namespace {

using nlohmann::json;

TEST(DocumentChanges, NamesChangedAndDeletedPathsAndTheirMemos) {
  const std::string hashed = core::concat({"notes/~", core::sha256_hex("id with spaces"), ".md"});
  struct Case {
    const char* name;
    DocumentChecksums before;
    DocumentChecksums after;
    json expected;
  };
  const Case cases[] = {
      {"nothing changed", {{"notes/a.md", "1"}}, {{"notes/a.md", "1"}}, nullptr},
      {"both empty", {}, {}, nullptr},
      {"a new note and a changed label",
       {{"labels/t.json", "1"}},
       {{"labels/t.json", "2"}, {"notes/a.md", "1"}},
       {{"changed", {"labels/t.json", "notes/a.md"}},
        {"deleted", json::array()},
        {"changedMemoIds", {"a"}},
        {"deletedMemoIds", json::array()}}},
      {"a deleted run and a deleted note",
       {{"notes/b.md", "1"}, {"runs/r.md", "1"}, {"notes/c.md", "1"}},
       {{"notes/c.md", "1"}},
       {{"changed", json::array()},
        {"deleted", {"notes/b.md", "runs/r.md"}},
        {"changedMemoIds", json::array()},
        {"deletedMemoIds", {"b"}}}},
      // A hashed file name does not give the id back, and a deleted note's document is gone.
      {"a deleted note under a hashed name",
       {{hashed, "1"}},
       {},
       {{"changed", json::array()},
        {"deleted", {hashed}},
        {"changedMemoIds", json::array()},
        {"deletedMemoIds", json::array()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(document_changes(c.before, c.after), c.expected);
  }
}

}  // namespace
}  // namespace quillet::sync
