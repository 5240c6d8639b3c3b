#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::parse_case;

struct ScopeReading {
  std::string input;
  std::string canonical;
};

TEST(SharedFolderScopeCodec, ReadsEveryFormFromBufferedContent) {
  const std::vector<ScopeReading> cases = {
      {R"({"kind":"all"})", R"({"kind":"all"})"},
      {R"({"kind":"local"})", R"({"kind":"local"})"},
      {R"({"kind":"local","folder_ids":["a"]})", R"({"kind":"local"})"},  // a kind without fields ignores others
      {R"({"kind":"folders","folder_ids":[]})", R"({"kind":"folders","folder_ids":[]})"},
      {R"({"kind":2,"folder_ids":["a"]})", R"({"kind":"folders","folder_ids":["a"]})"},
      {R"(["folders",["a","b"]])", R"({"kind":"folders","folder_ids":["a","b"]})"},
      {R"(["all"])", R"({"kind":"all"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto scope = json::decode_content<SharedFolderScope>(parse_case(c.input));
    ASSERT_TRUE(scope.has_value()) << scope.error().message;
    EXPECT_EQ(json::to_text(*scope), c.canonical);
    test_support::expect_round_trip(*scope);
  }
}

TEST(SharedFolderScopeCodec, RefusesFromBufferedContent) {
  test_support::expect_content_refusals<SharedFolderScope>({
      {R"({"kind":"folders"})", "missing field `folder_ids`", "."},
      {R"({"kind":"folders","folder_ids":["a"],"name":"x"})", "unknown field `name`, expected `folder_ids`", "."},
      {R"({"kind":"Folders","folder_ids":["a"]})",
       "unknown variant `Folders`, expected one of `all`, `local`, `folders`", "kind"},
      {R"({"folder_ids":["a"]})", "missing field `kind`", "."},
      {R"({"kind":3})", "invalid value: integer `3`, expected variant index 0 <= i < 3", "kind"},
      {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier", "kind"},
      {R"({"kind":"folders","folder_ids":[1]})", "invalid type: integer `1`, expected a string", "."},
      {R"(["folders"])", "invalid length 0, expected struct variant SharedFolderScope::Folders with 1 element", "."},
      {R"(["folders",["a"],1])", "invalid length 2, expected 1 element in sequence", "."},
      {R"(["all",1])", "invalid length 1, expected 0 elements in sequence", "."},
      {R"([])", "missing field `kind`", "."},
      {R"("all")", "invalid type: string \"all\", expected internally tagged enum SharedFolderScope", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
