#include "core/uuid.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

namespace quillet::core {
namespace {

// Fills `size` bytes (at most 256, the limit of one getentropy call) from the system's entropy source.
Result<void> fill_random(std::uint8_t* out, std::size_t size) {
  if (getentropy(out, size) != 0) return fail(Error::os(errno, "Cannot read system entropy"));
  return {};
}

std::optional<std::uint8_t> hex_value(char c) {
  if (c >= '0' && c <= '9') return std::uint8_t(c - '0');
  if (c >= 'a' && c <= 'f') return std::uint8_t(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return std::uint8_t(c - 'A' + 10);
  return std::nullopt;
}

// Reads exactly 32 hexadecimal digits (either case).
std::optional<Uuid> from_hex32(std::string_view digits) {
  if (digits.size() != 32) return std::nullopt;
  Uuid::Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::optional<std::uint8_t> high = hex_value(digits[2 * i]);
    std::optional<std::uint8_t> low = hex_value(digits[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    bytes[i] = std::uint8_t(*high << 4 | *low);
  }
  return Uuid(bytes);
}

// Reads the hyphenated 8-4-4-4-12 form (either case).
std::optional<Uuid> from_hyphenated(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place != (text[i] == '-')) return std::nullopt;
    if (!hyphen_place) digits += text[i];
  }
  return from_hex32(digits);
}

std::unexpected<Error> invalid_uuid() { return fail("Invalid UUID"); }

}  // namespace

Result<Uuid> Uuid::new_v4() {
  Bytes bytes{};
  QUILLET_TRY(fill_random(bytes.data(), bytes.size()));
  bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant (binary 10)
  return Uuid(bytes);
}

Result<Uuid> Uuid::parse_canonical(std::string_view text) {
  std::optional<Uuid> uuid = from_hyphenated(text);
  if (!uuid || uuid->to_string() != text) return invalid_uuid();
  return *uuid;
}

Result<Uuid> Uuid::parse_lenient(std::string_view text) {
  constexpr std::string_view kUrn = "urn:uuid:";
  std::optional<Uuid> uuid;
  if (text.size() == 32) {
    uuid = from_hex32(text);
  } else if (text.size() == 36) {
    uuid = from_hyphenated(text);
  } else if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    uuid = from_hyphenated(text.substr(1, 36));
  } else if (text.size() == 45 && text.starts_with(kUrn)) {
    uuid = from_hyphenated(text.substr(kUrn.size()));
  }
  if (!uuid) return invalid_uuid();
  return *uuid;
}

std::string Uuid::to_string() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes_[i] >> 4];
    text += kDigits[bytes_[i] & 0x0f];
  }
  return text;
}

Result<std::string> random_alnum(std::size_t length) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Bytes at or above 248 (= 4 * 62) are dropped so that every character is equally likely.
  constexpr std::uint8_t kLimit = 4 * kAlphabet.size();
  std::string text;
  text.reserve(length);
  std::array<std::uint8_t, 64> pool{};
  while (text.size() < length) {
    QUILLET_TRY(fill_random(pool.data(), pool.size()));
    for (std::uint8_t b : pool) {
      if (b < kLimit && text.size() < length) text += kAlphabet[b % kAlphabet.size()];
    }
  }
  return text;
}

}  // namespace quillet::core
