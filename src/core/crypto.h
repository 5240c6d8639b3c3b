// SHA-256 digests, lower-case hexadecimal text and the two base64 forms the program exchanges.
//
// Standard base64 (padded, "+" and "/") carries binary payloads such as data: URLs; base64url without padding
// ("-" and "_") carries opaque tokens. Both decoders are strict, so every accepted text is the one canonical
// encoding of its bytes: no white space, no line breaks, no missing or extra padding, and the unused low bits
// of the last character must be zero.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

struct evp_md_ctx_st;

namespace quillet::core {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Streaming SHA-256: feed the bytes in any number of pieces, then take the digest. Move-only; not thread-safe.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything fed since construction or the previous finish(); the object then starts over.
  Sha256Digest finish();

 private:
  evp_md_ctx_st* ctx_;
};

// Each byte as two lower-case hexadecimal digits, high nibble first.
std::string hex_lower(std::span<const std::uint8_t> bytes);
std::string hex_lower(std::string_view bytes);

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits. Cannot fail.
std::string sha256_hex(std::string_view bytes);

// Standard alphabet, padded with "=" to a multiple of 4 characters.
std::string base64_encode(std::string_view bytes);
// Accepts exactly the texts base64_encode produces; anything else is an error naming the fault.
Result<std::string> base64_decode(std::string_view text);

// URL-safe alphabet, without padding.
std::string base64url_encode(std::string_view bytes);
// Accepts exactly the texts base64url_encode produces: "=" padding is refused, like any other stray character.
Result<std::string> base64url_decode(std::string_view text);

}  // namespace quillet::core
