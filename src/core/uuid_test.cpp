#include "core/uuid.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace quillet::core {
namespace {

constexpr Uuid::Bytes kBytes{0x12, 0x3e, 0x45, 0x67, 0xe8, 0x9b, 0x42, 0xd3,
                             0xa4, 0x56, 0x42, 0x66, 0x14, 0x17, 0x4a, 0xbf};
constexpr const char* kText = "123e4567-e89b-42d3-a456-426614174abf";

TEST(Uuid, NewV4HasVersionAndVariantAndIsCanonical) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const Uuid id = Uuid::new_v4().value();
    EXPECT_EQ(id.bytes()[6] >> 4, 4);
    EXPECT_EQ(id.bytes()[8] >> 6, 0b10);
    const std::string text = id.to_string();
    EXPECT_EQ(Uuid::parse_canonical(text).value(), id) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, PrintsLowerCaseHyphenated) {
  EXPECT_EQ(Uuid(kBytes).to_string(), kText);
  EXPECT_EQ(Uuid().to_string(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, CanonicalParseAcceptsOnlyThePrintedForm) {
  EXPECT_EQ(Uuid::parse_canonical(kText).value(), Uuid(kBytes));
  const char* refused[] = {
      "123E4567-E89B-42D3-A456-426614174ABF",    // upper case
      "123e4567-e89b-42d3-a456-426614174aBf",    // one upper-case digit
      "123e4567e89b42d3a456426614174abf",        // no hyphens
      "{123e4567-e89b-42d3-a456-426614174abf}",  // braced
      "urn:uuid:123e4567-e89b-42d3-a456-426614174abf",
      "123e4567-e89b-42d3-a456-426614174ab",    // short
      "123e4567-e89b-42d3-a456-426614174abff",  // long
      "123e4567-e89b42d3--a456-426614174abf",   // hyphen moved
      "123e4567-e89b-42d3-a456-426614174abg",   // not hex
      " 23e4567-e89b-42d3-a456-426614174abf",
      "",
  };
  for (const char* text : refused) {
    Result<Uuid> r = Uuid::parse_canonical(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().message(), "Invalid UUID");
  }
}

TEST(Uuid, LenientParseAcceptsTheFourFormsInEitherCase) {
  const char* accepted[] = {
      "123e4567-e89b-42d3-a456-426614174abf",
      "123E4567-E89B-42D3-A456-426614174ABF",
      "123e4567-E89B-42d3-a456-426614174aBf",
      "123e4567e89b42d3a456426614174abf",
      "123E4567E89B42D3A456426614174ABF",
      "{123e4567-e89b-42d3-a456-426614174abf}",
      "{123E4567-E89B-42D3-A456-426614174ABF}",
      "urn:uuid:123e4567-e89b-42d3-a456-426614174abf",
      "urn:uuid:123E4567-E89B-42D3-A456-426614174ABF",
  };
  for (const char* text : accepted) {
    EXPECT_EQ(Uuid::parse_lenient(text).value(), Uuid(kBytes)) << text;
  }
  const char* refused[] = {
      "{123e4567e89b42d3a456426614174abf}",           // braces need hyphens
      "urn:uuid:123e4567e89b42d3a456426614174abf",    // so does the URN
      "urn:uuid:{123e4567-e89b-42d3-a456-426614174abf}",
      "{123e4567-e89b-42d3-a456-426614174abf",        // unbalanced
      "(123e4567-e89b-42d3-a456-426614174abf)",
      "123e4567-e89b-42d3-a456426614174abf-",         // hyphen moved
      "123e4567e89b42d3a456426614174ab",              // 31 digits
      "123e4567e89b42d3a456426614174abfa",            // 33 digits
      "123e4567e89b42d3a456426614174abz",
      " 123e4567-e89b-42d3-a456-426614174abf",
      "",
  };
  for (const char* text : refused) {
    Result<Uuid> r = Uuid::parse_lenient(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().message(), "Invalid UUID");
  }
}

TEST(RandomAlnum, LettersAndDigitsOfTheAskedLength) {
  EXPECT_EQ(random_alnum(0).value(), "");
  const std::string text = random_alnum(5000).value();
  ASSERT_EQ(text.size(), 5000u);
  std::set<char> used;
  for (char c : text) {
    ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << int(c);
    used.insert(c);
  }
  // 5000 uniform draws from 62 symbols miss one with probability about 62 * e^-80.
  EXPECT_EQ(used.size(), 62u);
  EXPECT_NE(random_alnum(6).value(), random_alnum(6).value());
}

}  // namespace
}  // namespace quillet::core
