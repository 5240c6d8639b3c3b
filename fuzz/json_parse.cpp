// The JSON parser on any bytes: it never crashes, and what it reads survives a round trip through the compact
// writer (written, read again, equal with number forms respected).
#include <nlohmann/json.hpp>

#include <string_view>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace json = quillet::core::json;
  using quillet::fuzz::fuzz_check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = json::parse(text);
  if (!value) {
    fuzz_check(!value.error().message.empty(), "a parse error has a message");
    return 0;
  }
  const std::string written = json::write_compact(*value);
  const auto again = json::parse(written);
  fuzz_check(again.has_value(), "compact text of a parsed value parses");
  fuzz_check(json::json_equal(*value, *again), "compact text reads back to an equal value");
  fuzz_check(json::write_compact(*again) == written, "compact text is stable");
  return 0;
}
