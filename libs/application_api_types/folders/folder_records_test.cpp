#include "application_api_types/folders/folder_records.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(FolderRecords, AbsentNameAndParentAreWrittenAsNull) {
  const FolderSnapshot root{"root", "r1", std::nullopt, false, std::nullopt, 3, true};
  const json::Json written = json::to_value(root);
  ASSERT_TRUE(written.contains("name"));
  EXPECT_TRUE(written["name"].is_null());
  ASSERT_TRUE(written.contains("parent_folder_id"));
  EXPECT_TRUE(written["parent_folder_id"].is_null());
  test_support::expect_round_trip(root);
  test_support::expect_round_trip(FolderSnapshot{"f", "r2", "Work", true, "root", 0, false});

  // Missing optional members read as none.
  EXPECT_EQ(test_support::decode_case<FolderSnapshot>(
                R"({"folder_id":"f","revision":"r","show_as_single":false,"child_count":0,"system_root":false})"),
            (FolderSnapshot{"f", "r", std::nullopt, false, std::nullopt, 0, false}));
  // A folder snapshot skips the value of a key it does not know (a newer writer's member).
  EXPECT_EQ(test_support::decode_case<FolderSnapshot>(
                R"({"folder_id":"f","revision":"r","show_as_single":false,"child_count":0,"system_root":false,)"
                R"("colour":{"name":"red"}})"),
            (FolderSnapshot{"f", "r", std::nullopt, false, std::nullopt, 0, false}));

  const FolderChild memo_child{MemoFolderItem{"m"}, "r", "Title"};
  const json::Json child = json::to_value(memo_child);
  EXPECT_EQ(child["item"], (json::Json{{"kind", "memo"}, {"memo_id", "m"}}));
  test_support::expect_round_trip(memo_child);
  test_support::expect_round_trip(FolderChild{FolderFolderItem{"f"}, "r", std::nullopt});
  EXPECT_TRUE(json::to_value(FolderChild{FolderFolderItem{"f"}, "r", std::nullopt})["title"].is_null());
}

TEST(FolderRecords, Refusals) {
  test_support::expect_refusals<FolderItem>({
      {R"({"memo_id":"m"})", "missing field `kind`", "."},
      {R"({"kind":"note","memo_id":"m"})", "unknown variant `note`, expected `memo` or `folder`", "kind"},
      {R"({"kind":"memo","memo_id":"m","folder_id":"f"})", "unknown field `folder_id`, expected `memo_id`", "."},
      {R"({"kind":"folder"})", "missing field `folder_id`", "."},
      {R"({"kind":null,"memo_id":"m"})", "invalid type: null, expected variant identifier", "kind"},
  });
  test_support::expect_refusals<FolderChild>({
      {R"({"item":{"kind":"memo","memo_id":1},"revision":"r"})", "invalid type: integer `1`, expected a string",
       "item"},
      {R"({"item":{"kind":"memo","memo_id":"m"}})", "missing field `revision`", "."},
      {R"({"item":{"kind":"memo","memo_id":"m"},"revision":"r","extra":0})",
       "unknown field `extra`, expected one of `item`, `revision`, `title`", "extra"},
  });
  test_support::expect_refusals<FolderSnapshot>({
      {R"({"folder_id":"f","revision":"r","show_as_single":false,"child_count":-1,"system_root":false})",
       "invalid value: integer `-1`, expected usize", "child_count"},
      {R"({"folder_id":"f","revision":"r","show_as_single":false,"child_count":0})", "missing field `system_root`",
       "."},
      {R"({"folder_id":"f","revision":"r","show_as_single":"no","child_count":0,"system_root":false})",
       "invalid type: string \"no\", expected a boolean", "show_as_single"},
  });
}

TEST(FolderRecords, Schemas) {
  const json::Json folder = json::root_schema<FolderSnapshot>();
  EXPECT_FALSE(folder.contains("additionalProperties"));
  EXPECT_EQ(folder["required"],
            json::Json::array({"folder_id", "revision", "show_as_single", "child_count", "system_root"}));
  EXPECT_EQ(folder["properties"]["name"]["type"], json::Json::array({"string", "null"}));
  EXPECT_EQ(folder["properties"]["child_count"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}}));

  const json::Json child = json::root_schema<FolderChild>();
  EXPECT_EQ(child["required"], json::Json::array({"item", "revision"}));
  EXPECT_EQ(child["properties"]["item"], (json::Json{{"$ref", "#/$defs/FolderItem"}}));
  const json::Json& variants = child["$defs"]["FolderItem"]["oneOf"];
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[0]["properties"]["kind"]["const"], "memo");
  EXPECT_EQ(variants[0]["required"], json::Json::array({"kind", "memo_id"}));
  EXPECT_EQ(variants[1]["required"], json::Json::array({"kind", "folder_id"}));
  EXPECT_EQ(variants[1]["additionalProperties"], false);
}

}  // namespace
}  // namespace quillet::application_api_types
