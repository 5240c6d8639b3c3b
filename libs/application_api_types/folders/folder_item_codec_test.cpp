#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/folders/folder_records.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::parse_case;

struct FolderItemReading {
  std::string input;
  std::string canonical;
};

// A folder item arrives as buffered content inside a view action or a list: the kind may be given by its
// position, members stand in any order, and the array form names the kind first.
TEST(FolderItemCodec, ReadsEveryFormFromBufferedContent) {
  const std::vector<FolderItemReading> cases = {
      {R"({"kind":"folder","folder_id":"f1"})", R"({"kind":"folder","folder_id":"f1"})"},
      {R"({"folder_id":"f1","kind":"folder"})", R"({"kind":"folder","folder_id":"f1"})"},
      {R"({"kind":"memo","memo_id":"m1"})", R"({"kind":"memo","memo_id":"m1"})"},
      {R"({"kind":1,"folder_id":"f1"})", R"({"kind":"folder","folder_id":"f1"})"},
      {R"({"kind":0,"memo_id":"m1"})", R"({"kind":"memo","memo_id":"m1"})"},
      {R"(["memo","m1"])", R"({"kind":"memo","memo_id":"m1"})"},
      {R"({"kind":"memo","memo_id":""})", R"({"kind":"memo","memo_id":""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto item = json::decode_content<FolderItem>(parse_case(c.input));
    ASSERT_TRUE(item.has_value()) << item.error().message;
    EXPECT_EQ(json::to_text(*item), c.canonical);
    test_support::expect_round_trip(*item);
  }
  auto empty = json::decode_content<std::vector<FolderItem>>(parse_case("[]"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(FolderItemCodec, RefusesFromBufferedContent) {
  test_support::expect_content_refusals<FolderItem>({
      {R"({"kind":"Folder","folder_id":"f1"})", "unknown variant `Folder`, expected `memo` or `folder`", "kind"},
      {R"({"kind":"folder","memo_id":"m1"})", "unknown field `memo_id`, expected `folder_id`", "."},
      {R"({"kind":"folder"})", "missing field `folder_id`", "."},
      {R"({"folder_id":"f1"})", "missing field `kind`", "."},
      {R"({"kind":"folder","folder_id":"f1","name":"x"})", "unknown field `name`, expected `folder_id`", "."},
      {R"({"kind":2,"folder_id":"f1"})", "invalid value: integer `2`, expected variant index 0 <= i < 2", "kind"},
      {R"({"kind":null,"folder_id":"f1"})", "invalid type: null, expected variant identifier", "kind"},
      {R"({"kind":-1,"folder_id":"f1"})", "invalid type: integer `-1`, expected variant identifier", "kind"},
      {R"({"kind":1.0,"folder_id":"f1"})", "invalid type: floating point `1.0`, expected variant identifier", "kind"},
      {R"({"kind":"folder","folder_id":7})", "invalid type: integer `7`, expected a string", "."},
      {R"(["memo"])", "invalid length 0, expected struct variant FolderItem::Memo with 1 element", "."},
      {R"(["memo","m1","x"])", "invalid length 2, expected 1 element in sequence", "."},
      {R"([])", "missing field `kind`", "."},
      {R"("f1")", "invalid type: string \"f1\", expected internally tagged enum FolderItem", "."},
  });
  test_support::expect_content_refusals<std::vector<FolderItem>>({
      {R"({})", "invalid type: map, expected a sequence", "."},
      {R"([{"kind":"memo","memo_id":"m1"},{"kind":"note"}])", "unknown variant `note`, expected `memo` or `folder`",
       "[1].kind"},
  });
}

// From an owned value the kind must be a name; a position is only taken from buffered content.
TEST(FolderItemCodec, OwnedValueTakesOnlyKindNames) {
  test_support::expect_refusals<FolderItem>({
      {R"({"kind":1,"folder_id":"f"})", "invalid type: integer `1`, expected variant identifier", "kind"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
