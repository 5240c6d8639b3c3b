#include "documents/codec/asset_references.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"

namespace quillet::documents {
namespace {

Document referring_document(std::string kind, const char* metadata) {
  return Document{1, std::move(kind), "d", core::json::parse(metadata).value(), "", ""};
}

TEST(AssetReferences, ListsEveryNamedAssetOnce) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    const char* kind;
    const char* metadata;
    Names expected;
  };
  const Case cases[] = {
      {"worked example", "note",
       R"({"files":[{"filename":"a.m4a","asset":"x1","dependencies":["x2","x1"]},{"asset":"x3"}],"audio":"x1"})",
       {"x1", "x2", "x3"}},
      {"label without files", "label", R"({"name":"L"})", {}},
      {"trace counts for a note", "note", R"({"trace":"t"})", {"t"}},
      {"trace does not count for a run", "run", R"({"trace":"t","audio":"a"})", {"a"}},
      {"byte order", "note", R"({"files":[{"asset":"a1"},{"asset":"B2"}]})", {"B2", "a1"}},
      {"wrong types are skipped", "note",
       R"({"files":[{"asset":7,"dependencies":"x"},"y",{"dependencies":[1,null,"d"]}],"audio":{"a":"b"}})", {"d"}},
      {"files not an array", "note", R"({"files":{"asset":"x"}})", {}},
      {"empty name counts", "folder", R"({"audio":""})", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(document_asset_references(referring_document(c.kind, c.metadata)), c.expected);
  }
  Document not_object = referring_document("note", "[]");
  EXPECT_TRUE(document_asset_references(not_object).empty());
}

TEST(AssetReferences, IndexesFileNamesByAsset) {
  const Document documents[] = {
      referring_document("note", R"({"files":[{"filename":"a.m4a","asset":"x1","dependencies":["x2","x1"]},{"asset":"x3"}],
                                     "audio":"x4"})"),
      referring_document("note", R"({"files":[{"filename":"b.png","asset":"x1"},{"filename":5,"asset":"x5"}]})"),
  };
  const std::map<std::string, std::set<std::string>> expected = {{"x1", {"a.m4a", "b.png"}}, {"x2", {"a.m4a"}}};
  EXPECT_EQ(asset_filename_index(documents), expected);
  EXPECT_TRUE(asset_filename_index({}).empty());
}

}  // namespace
}  // namespace quillet::documents
