// Random identifiers: version-4 UUIDs and short random names, both drawn from the operating system's entropy
// source (getentropy). There is no fallback generator: when the entropy source fails, the caller gets an error.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::core {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil UUID (all zero).
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A random version-4 UUID (RFC 4122 variant) from 16 bytes of getentropy.
  static Result<Uuid> new_v4();

  // Accepts only the canonical text: 36 characters, lower-case, hyphenated 8-4-4-4-12, so that
  // parse_canonical(t)->to_string() == t for every accepted t. Fails with "Invalid UUID".
  static Result<Uuid> parse_canonical(std::string_view text);
  // Accepts, in upper, lower or mixed case: 32 hexadecimal digits; hyphenated 8-4-4-4-12; the hyphenated form
  // in braces (38 characters); "urn:uuid:" followed by the hyphenated form (45 characters).
  // Fails with "Invalid UUID".
  static Result<Uuid> parse_lenient(std::string_view text);

  // 36 characters, lower-case, hyphenated 8-4-4-4-12.
  std::string to_string() const;

  const Bytes& bytes() const noexcept { return bytes_; }

  friend constexpr bool operator==(const Uuid&, const Uuid&) = default;
  friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

// `length` characters drawn uniformly from A-Z, a-z and 0-9 with getentropy (used for temporary file names).
Result<std::string> random_alnum(std::size_t length);

}  // namespace quillet::core
