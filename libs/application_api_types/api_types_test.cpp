#include <gtest/gtest.h>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/recovery/recovery.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ApiTypesSchema, NamedTypesAndScopeAlternatives) {
  const json::Json query = json::root_schema<MemoQueryRequest>();
  EXPECT_EQ(query["title"], "MemoQueryRequest");
  EXPECT_EQ(query["additionalProperties"], false);
  ASSERT_TRUE(query.contains("$defs"));
  for (const char* name : {"MemoQueryFilters", "MemoQueryKind", "SharedFolderScope"})
    EXPECT_TRUE(query["$defs"].contains(name)) << name;
  EXPECT_EQ(query["$defs"].size(), 3u);

  const json::Json& arms = query["$defs"]["SharedFolderScope"]["oneOf"];
  ASSERT_EQ(arms.size(), 3u);
  EXPECT_EQ(arms[2]["properties"]["kind"]["const"], "folders");
  EXPECT_EQ(arms[2]["required"], json::Json::array({"kind", "folder_ids"}));

  const json::Json text = json::root_schema<RecoveryText>();
  EXPECT_EQ(text["properties"]["next_offset"]["type"], json::Json::array({"integer", "null"}));
  EXPECT_TRUE(text["$defs"].contains("TextLayer"));

  const json::Json read = json::root_schema<ConflictReadRequest>();
  EXPECT_EQ(read["required"], json::Json::array({"conflict_id", "expected_revision", "variant_id", "part"}));
}

}  // namespace
}  // namespace quillet::application_api_types
