// The JSON form of a retained text's descriptor and of the two small enums of a processing output.
#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/outputs/output_records.h"
#include "application_api_types/processing/processing_text.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

TEST(ProcessingTextSnapshotCodec, DecodedDescriptorsWriteTheirCanonicalText) {
  test_support::expect_canonical_texts<ProcessingTextSnapshot>({
      {R"({"revision":"r1","byte_count":0,"sha256":"ab","extra":1})", R"({"revision":"r1","byte_count":0,"sha256":"ab"})"},
      {R"(["r1",18446744073709551615,"ab"])", R"({"revision":"r1","byte_count":18446744073709551615,"sha256":"ab"})"},
  });
}

TEST(ProcessingTextSnapshotCodec, RefusedDescriptors) {
  test_support::expect_refusals<ProcessingTextSnapshot>({
      {R"({"revision":"r1","byte_count":0})", "missing field `sha256`", "."},
      {R"({"byte_count":0})", "missing field `revision`", "."},
      {R"({"revision":"r1","byte_count":12.0,"sha256":"ab"})", "invalid type: floating point `12.0`, expected u64",
       "byte_count"},
      {R"({"revision":"r1","byte_count":-3,"sha256":"ab"})", "invalid value: integer `-3`, expected u64",
       "byte_count"},
      {R"(["r1",0])", "invalid length 2, expected struct ProcessingTextSnapshot with 3 elements", "."},
      {R"(["r1",0,"ab",1])", "invalid length 4, expected fewer elements in array", "."},
      {R"(null)", "invalid type: null, expected struct ProcessingTextSnapshot", "."},
  });
}

TEST(OutputEnumCodecs, NamesAndRefusals) {
  test_support::expect_canonical_texts<OutputApplicationState>({
      {R"("review_draft")", R"("review_draft")"},
      {R"({"applied":null})", R"("applied")"},
  });
  test_support::expect_canonical_texts<OutputTextFormat>({
      {R"({"markdown":null})", R"("markdown")"},
      {R"("plain_text")", R"("plain_text")"},
  });
  test_support::expect_refusals<OutputApplicationState>({
      {R"("Review_Draft")", "unknown variant `Review_Draft`, expected one of `pending`, `applied`, `review_draft`",
       "."},
      {R"("reviewDraft")", "unknown variant `reviewDraft`, expected one of `pending`, `applied`, `review_draft`",
       "."},
  });
  test_support::expect_refusals<OutputTextFormat>({
      {R"({"markdown":"x"})", "invalid type: string \"x\", expected unit", "markdown"},
      {R"("html")", "unknown variant `html`, expected `markdown` or `plain_text`", "."},
      {R"({})", "invalid value: map, expected map with a single key", "."},
      {R"(1)", "invalid type: integer `1`, expected string or map", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
