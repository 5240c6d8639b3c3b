#include "application_api_types/shared/reference_tokens.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/text.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ReferenceTokens, ParseCases) {
  struct Row {
    const char* token;
    std::optional<ReferenceTarget> target;
  };
  const std::string euro = "\xE2\x82\xAC";
  const Row rows[] = {
      {"[[memo:abc]]", MemoReferenceTarget{"abc"}},
      {"[[memo:abc|Weekly notes]]", MemoReferenceTarget{"abc"}},
      {"[[agent:r-1.x_y~z]]", AgentReferenceTarget{"r-1.x_y~z"}},
      {"[[memo:a%20b]]", MemoReferenceTarget{"a b"}},
      {"[[memo:%e2%82%ac]]", MemoReferenceTarget{euro}},
      {"[[memo:..%2F..%2Fx]]", MemoReferenceTarget{"../../x"}},
      {"[[reminder:p1@2024-02-30]]", ReminderReferenceTarget{"p1", "2024-02-30"}},
      {"[[reminder:p%40q@2024-01-01]]", ReminderReferenceTarget{"p@q", "2024-01-01"}},
      {"[[reminder:p1@2024-01-01|tomorrow]]", ReminderReferenceTarget{"p1", "2024-01-01"}},
      {"[[memo:]]", std::nullopt},
      {"[[memo]]", std::nullopt},
      {"[[]]", std::nullopt},
      {"[[", std::nullopt},
      {"[[Memo:abc]]", std::nullopt},
      {"[[memo:abc]", std::nullopt},
      {" [[memo:abc]]", std::nullopt},
      {"[[memo:a b]]", std::nullopt},
      {"[[memo:%c2%85]]", std::nullopt},
      {"[[memo:%7F]]", std::nullopt},
      {"[[memo:%00]]", std::nullopt},
      {"[[memo:%ff]]", std::nullopt},
      {"[[memo:abc%4]]", std::nullopt},
      {"[[memo:abc%]]", std::nullopt},
      {"[[memo:%g0]]", std::nullopt},
      {"[[memo:abc|see [x]]]", std::nullopt},
      {"[[memo:abc|a\nb]]", std::nullopt},
      {"[[memo:abc\r]]", std::nullopt},
      {"[[reminder:p1@2024-2-30]]", std::nullopt},
      {"[[reminder:p1@2024-01-0a]]", std::nullopt},
      {"[[reminder:p1@2024/01/01]]", std::nullopt},
      {"[[reminder:p1]]", std::nullopt},
      {"[[reminder:@2024-01-01]]", std::nullopt},
      {"[[reminder:p@q@2024-01-01]]", std::nullopt},
      {"[[report:abc]]", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.token);
    EXPECT_EQ(parse_reference_token(r.token), r.target);
  }
}

TEST(ReferenceTokens, WritingEncodesIdsAndParsesBack) {
  const std::string euro = "\xE2\x82\xAC";
  struct Row {
    ReferenceTarget target;
    const char* token;
  };
  const Row rows[] = {
      {MemoReferenceTarget{"a b"}, "[[memo:a%20b]]"},
      {MemoReferenceTarget{euro}, "[[memo:%E2%82%AC]]"},
      {AgentReferenceTarget{"r/1|x]"}, "[[agent:r%2F1%7Cx%5D]]"},
      {ReminderReferenceTarget{"p@q", "2024-01-01"}, "[[reminder:p%40q@2024-01-01]]"},
      {MemoReferenceTarget{"Az09-._~"}, "[[memo:Az09-._~]]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.token);
    EXPECT_EQ(format_reference_token(r.target), r.token);
    EXPECT_EQ(parse_reference_token(r.token), r.target);
  }
  // Every non-control character and every byte of its UTF-8 form survives the way out and back.
  for (char32_t c = 0x20; c < 0x3000; ++c) {
    if (c >= 0x7F && c <= 0x9F) continue;
    std::string id = "x";
    core::append_utf8(id, c);
    const ReferenceTarget target = ReminderReferenceTarget{id, "1999-12-31"};
    ASSERT_EQ(parse_reference_token(format_reference_token(target)), target) << static_cast<std::uint32_t>(c);
  }
}

TEST(ReferenceTokens, TargetJsonIsTaggedByKind) {
  const json::Json doc = root_contract<ReferenceTarget>();
  ASSERT_EQ(doc["oneOf"].size(), 3u);
  EXPECT_EQ(doc["oneOf"][2]["required"], json::Json::array({"kind", "plan_id", "instance_date"}));
  EXPECT_EQ(doc["oneOf"][0]["additionalProperties"], false);
  EXPECT_EQ(json::write_compact(json::to_value(ReferenceTarget{ReminderReferenceTarget{"p", "2024-01-01"}})),
            R"({"instance_date":"2024-01-01","kind":"reminder","plan_id":"p"})");
  EXPECT_FALSE(json::decode_value<ReferenceTarget>(*json::parse(R"({"kind":"memo","report_id":"r"})")).has_value());
}

}  // namespace
}  // namespace quillet::application_api_types
