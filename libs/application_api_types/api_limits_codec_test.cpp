// The JSON form of the published transfer limits: an open record whose last limit may be null.
#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/input_checks.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

TEST(ApiLimitsCodec, DecodedLimitsWriteTheirCanonicalText) {
  const char* without_total = R"({"frame_bytes":1,"page_size":2,"binary_chunk_bytes":3,"document_codec_bytes":null})";
  test_support::expect_canonical_texts<ApiLimits>({
      {R"({"frame_bytes":1,"page_size":2,"binary_chunk_bytes":3})", without_total},
      {R"({"frame_bytes":1,"page_size":2,"binary_chunk_bytes":3,"document_codec_bytes":null,"chunks":"x"})",
       without_total},
      {R"([1,2,3,null])", without_total},
      {R"([1,2,3,18446744073709551615])",
       R"({"frame_bytes":1,"page_size":2,"binary_chunk_bytes":3,"document_codec_bytes":18446744073709551615})"},
  });
  // A value prints its keys in byte order.
  const auto limits = test_support::decode_case<ApiLimits>(R"([1,2,3,4])");
  EXPECT_EQ(json::write_compact(json::to_value(limits)),
            R"({"binary_chunk_bytes":3,"document_codec_bytes":4,"frame_bytes":1,"page_size":2})");
}

TEST(ApiLimitsCodec, RefusedLimits) {
  test_support::expect_refusals<ApiLimits>({
      {R"({"frame_bytes":-1,"page_size":2,"binary_chunk_bytes":3})", "invalid value: integer `-1`, expected usize",
       "frame_bytes"},
      {R"({"frame_bytes":1,"page_size":"50","binary_chunk_bytes":3})",
       "invalid type: string \"50\", expected usize", "page_size"},
      {R"({"frame_bytes":1,"page_size":2.0,"binary_chunk_bytes":3})",
       "invalid type: floating point `2.0`, expected usize", "page_size"},
      {R"({"binary_chunk_bytes":3})", "missing field `frame_bytes`", "."},
      {R"({"frame_bytes":1,"page_size":2})", "missing field `binary_chunk_bytes`", "."},
      {R"({"frame_bytes":1,"page_size":2,"binary_chunk_bytes":3,"document_codec_bytes":-5})",
       "invalid value: integer `-5`, expected usize", "document_codec_bytes"},
      {R"([1,2,3])", "invalid length 3, expected struct ApiLimits with 4 elements", "."},
      {R"([1,2,3,null,5])", "invalid length 5, expected fewer elements in array", "."},
      {R"(true)", "invalid type: boolean `true`, expected struct ApiLimits", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
