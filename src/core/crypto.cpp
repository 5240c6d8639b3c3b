#include "core/crypto.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <openssl/evp.h>

namespace quillet::core {
namespace {

// SHA-256 through OpenSSL fails only when memory runs out; the digest is documented as infallible, so such a
// failure ends the process rather than produce a wrong digest.
void require(bool ok) {
  if (!ok) {
    std::fputs("SHA-256 computation failed\n", stderr);
    std::abort();
  }
}

void start_sha256(EVP_MD_CTX* ctx) { require(EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1); }

}  // namespace

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  require(ctx_ != nullptr);
  start_sha256(ctx_);
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

Sha256::Sha256(Sha256&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
  std::swap(ctx_, other.ctx_);
  return *this;
}

void Sha256::update(std::string_view bytes) {
  require(EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) == 1);
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int size = 0;
  require(EVP_DigestFinal_ex(ctx_, digest.data(), &size) == 1 && size == digest.size());
  start_sha256(ctx_);
  return digest;
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0f];
  }
  return text;
}

std::string hex_lower(std::string_view bytes) {
  return hex_lower(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 sha;
  sha.update(bytes);
  return hex_lower(sha.finish());
}

// ---- base64 -------------------------------------------------------------------------------------------------

namespace {

struct Base64Form {
  const char* name;      // used in error texts
  const char* alphabet;  // 64 characters, index = 6-bit value
  bool padded;
};

constexpr Base64Form kStandard{"base64", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true};
constexpr Base64Form kUrl{"base64url", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false};

std::string encode(std::string_view bytes, const Base64Form& form) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
    text += form.alphabet[(n >> 18) & 63];
    text += form.alphabet[(n >> 12) & 63];
    text += form.alphabet[(n >> 6) & 63];
    text += form.alphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return text;
  std::uint32_t n = std::uint8_t(bytes[i]) << 16;
  if (rest == 2) n |= std::uint8_t(bytes[i + 1]) << 8;
  text += form.alphabet[(n >> 18) & 63];
  text += form.alphabet[(n >> 12) & 63];
  if (rest == 2) text += form.alphabet[(n >> 6) & 63];
  if (form.padded) text.append(3 - rest, '=');
  return text;
}

std::optional<std::uint32_t> symbol_value(char c, const Base64Form& form) {
  for (std::uint32_t v = 0; v < 64; ++v) {
    if (form.alphabet[v] == c) return v;
  }
  return std::nullopt;
}

// Number of "=" at the end of a padded text, or an error when the padding is malformed.
Result<std::size_t> padding_length(std::string_view text, const Base64Form& form) {
  if (text.size() % 4 != 0) return fail(fmt::format("Invalid {} length", form.name));
  std::size_t pad = 0;
  while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  if (pad > 2) return fail(fmt::format("Invalid {} padding", form.name));
  return pad;
}

Result<std::string> decode(std::string_view text, const Base64Form& form) {
  std::string_view body = text;
  if (form.padded) {
    std::size_t pad = QUILLET_TRY(padding_length(text, form));
    body.remove_suffix(pad);
  } else if (text.size() % 4 == 1) {
    return fail(fmt::format("Invalid {} length", form.name));
  }

  std::string bytes;
  bytes.reserve(body.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;  // pending bits, at most 18
  int bit_count = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '=') return fail(fmt::format("Invalid {} padding", form.name));
    std::optional<std::uint32_t> value = symbol_value(body[i], form);
    if (!value) return fail(fmt::format("Invalid {} character at offset {}", form.name, i));
    bits = (bits << 6) | *value;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes += char((bits >> bit_count) & 0xff);
      bits &= (1u << bit_count) - 1;
    }
  }
  // Bits left over after the last whole byte belong to no byte; a canonical encoding leaves them zero.
  if (bits != 0) return fail(fmt::format("Invalid {} trailing bits", form.name));
  return bytes;
}

}  // namespace

std::string base64_encode(std::string_view bytes) { return encode(bytes, kStandard); }
Result<std::string> base64_decode(std::string_view text) { return decode(text, kStandard); }
std::string base64url_encode(std::string_view bytes) { return encode(bytes, kUrl); }
Result<std::string> base64url_decode(std::string_view text) { return decode(text, kUrl); }

}  // namespace quillet::core
