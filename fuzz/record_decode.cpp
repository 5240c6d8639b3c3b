// The record decoders of the codec layer in their three input modes (from a JSON value, from buffered content,
// straight from text) on any bytes, with a request record that outside callers send (the memo query request: nested
// records, a tagged union, an enumeration, lists, optional members): they never crash, and a request that decodes
// is written as text that decodes to the same request.
#include <string>
#include <string_view>

#include "application_api_types/memo_queries/memo_queries.h"
#include "core/json/codec.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "fuzz_main.h"

namespace {

using quillet::application_api_types::MemoQueryRequest;
using quillet::fuzz::fuzz_check;
namespace json = quillet::core::json;

void check_round_trip(const MemoQueryRequest& request) {
  const std::string written = json::to_text(request);
  const auto again = json::decode_text<MemoQueryRequest>(written);
  fuzz_check(again.has_value(), "the text of a decoded request decodes");
  fuzz_check(json::to_text(*again) == written, "the text of a decoded request reads back to the same request");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto request = json::decode_text<MemoQueryRequest>(text)) check_round_trip(*request);
  if (auto value = json::parse(text)) {
    if (auto request = json::decode_value<MemoQueryRequest>(*value)) check_round_trip(*request);
    if (auto request = json::decode_content<MemoQueryRequest>(*value)) check_round_trip(*request);
  }
  return 0;
}
