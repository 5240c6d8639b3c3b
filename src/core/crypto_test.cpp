#include "core/crypto.h"

#include <string>

#include <gtest/gtest.h>

namespace quillet::core {
namespace {

using namespace std::string_literals;

std::string all_byte_values() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += char(i);
  return bytes;
}

TEST(Sha256, KnownVectors) {
  struct Case {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 60));
    EXPECT_EQ(sha256_hex(c.input), c.hex);
  }
}

TEST(Sha256, StreamingEqualsOneShotAtEverySplit) {
  const std::string message = all_byte_values() + "\0tail"s;
  const std::string expected = sha256_hex(message);
  Sha256 sha;
  for (std::size_t split = 0; split <= message.size(); ++split) {
    sha.update(message.substr(0, split));
    sha.update("");
    sha.update(message.substr(split));
    // finish() starts over, so the same object serves every split.
    ASSERT_EQ(hex_lower(sha.finish()), expected) << "split at " << split;
  }
}

TEST(Hex, LowerCaseHighNibbleFirst) {
  EXPECT_EQ(hex_lower("\x00\x0f\xa5\xff\x10"s), "000fa5ff10");
  EXPECT_EQ(hex_lower(""), "");
}

TEST(Base64, EncodesRfcVectorsInBothForms) {
  struct Case {
    std::string bytes;
    const char* standard;
    const char* url;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"\xfb\xff", "+/8=", "-_8"},
      {"\x00\x00\x00"s, "AAAA", "AAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standard);
    EXPECT_EQ(base64_encode(c.bytes), c.standard);
    EXPECT_EQ(base64url_encode(c.bytes), c.url);
    EXPECT_EQ(base64_decode(c.standard).value(), c.bytes);
    EXPECT_EQ(base64url_decode(c.url).value(), c.bytes);
  }
}

TEST(Base64, RoundTripsEveryByteAndLength) {
  const std::string bytes = all_byte_values();
  for (std::size_t n = 0; n <= bytes.size(); n += 1) {
    const std::string piece = bytes.substr(bytes.size() - n);
    ASSERT_EQ(base64_decode(base64_encode(piece)).value(), piece) << n;
    ASSERT_EQ(base64url_decode(base64url_encode(piece)).value(), piece) << n;
  }
}

struct Refusal {
  std::string text;
  const char* message;
};

TEST(Base64, StandardDecoderIsStrict) {
  const Refusal cases[] = {
      {"Zg", "Invalid base64 length"},            // padding missing
      {"Zg=", "Invalid base64 length"},           // padding short
      {"Zg===", "Invalid base64 length"},
      {"Zm9v\n", "Invalid base64 length"},        // trailing line break
      {"Zm9v\r\nZg==", "Invalid base64 length"},  // line break inside
      {"Zm9 ", "Invalid base64 character at offset 3"},
      {" Zm9", "Invalid base64 character at offset 0"},
      {"Zm\t9", "Invalid base64 character at offset 2"},
      {"-_8=", "Invalid base64 character at offset 0"},  // url alphabet
      {"Zm9v\xc3\xa9==", "Invalid base64 character at offset 4"},
      {"Zg=A", "Invalid base64 padding"},
      {"Z===", "Invalid base64 padding"},
      {"====", "Invalid base64 padding"},
      {"Zg==Zg==", "Invalid base64 padding"},  // padding in the middle
      {"Zh==", "Invalid base64 trailing bits"},
      {"Zm9=", "Invalid base64 trailing bits"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::string> r = base64_decode(c.text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
  }
}

TEST(Base64, UrlDecoderIsStrict) {
  const Refusal cases[] = {
      {"Zg==", "Invalid base64url padding"},
      {"Zm8=", "Invalid base64url padding"},
      {"Zg=", "Invalid base64url padding"},
      {"Z", "Invalid base64url length"},
      {"Zm9vY", "Invalid base64url length"},
      {"+/8", "Invalid base64url character at offset 0"},  // standard alphabet
      {"Zm9v\n", "Invalid base64url length"},
      {"Zm9v Zg", "Invalid base64url character at offset 4"},
      {"Zh", "Invalid base64url trailing bits"},
      {"Zm9", "Invalid base64url trailing bits"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::string> r = base64url_decode(c.text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
  }
}

}  // namespace
}  // namespace quillet::core
