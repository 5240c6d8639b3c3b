// Export artifacts and export jobs as the export operations answer them, read from JSON values and written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/exports/export_jobs.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

constexpr const char* kExportWithoutExpiry =
    R"({"export_id":"e1","revision":"r","format":"pdf","filename":"a.pdf","mime_type":"application/pdf",)"
    R"("byte_count":18446744073709551615,"sha256":"h","source_count":2,"source_set_digest":"s"})";
constexpr const char* kExportWritten =
    R"({"export_id":"e1","revision":"r","format":"pdf","filename":"a.pdf","mime_type":"application/pdf",)"
    R"("byte_count":18446744073709551615,"sha256":"h","expires_at":null,"source_count":2,"source_set_digest":"s"})";

// An export object without "format" and "byte_count", which `members` gives.
std::string export_with(const std::string& members) {
  return std::string(R"({"export_id":"e1","revision":"r","filename":"a.pdf","mime_type":"application/pdf",)") +
         R"("sha256":"h","source_count":2,"source_set_digest":"s",)" + members + "}";
}

// Decodes each input, compares the written text with the canonical one, and reads that text back the same (an
// export job holds an ApiError, which has no equality of its own).
void expect_export_job_texts(const std::vector<test_support::CanonicalText>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto decoded = test_support::decode_case<ExportJobSnapshot>(c.input);
    EXPECT_EQ(json::to_text(decoded), c.text);
    auto again = json::decode_text<ExportJobSnapshot>(c.text);
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(json::to_text(*again), c.text);
  }
}

TEST(ExportSnapshotCodec, CanonicalTexts) {
  test_support::expect_canonical_texts<ExportSnapshot>({
      {kExportWithoutExpiry, kExportWritten},
      {kExportWritten, kExportWritten},
      {R"(["e1","r",{"pdf":null},"a.pdf","application/pdf",18446744073709551615,"h",null,2,"s"])", kExportWritten},
  });
  const std::string job_written =
      R"({"export_id":"e1","created_at":"t","request_digest":"q","source_count":1,"source_set_digest":"s",)"
      R"("state":"ready","export":null,"error":null})";
  expect_export_job_texts({
      {R"({"export_id":"e1","created_at":"t","request_digest":"q","source_count":1,"source_set_digest":"s",)"
       R"("state":"ready"})",
       job_written},
      {R"(["e1","t","q",1,"s","ready",null,null])", job_written},
      // No test across fields: a failed job with an export of another identity decodes unchanged.
      {std::string(R"(["e1","t","q",1,"s","failed",)") + R"(["e2","r","image","a.png","image/png",1,"h","x",1,"s"],)" +
           R"(["IO_ERROR","m",false,null]])",
       R"({"export_id":"e1","created_at":"t","request_digest":"q","source_count":1,"source_set_digest":"s",)"
       R"("state":"failed","export":{"export_id":"e2","revision":"r","format":"image","filename":"a.png",)"
       R"("mime_type":"image/png","byte_count":1,"sha256":"h","expires_at":"x","source_count":1,)"
       R"("source_set_digest":"s"},"error":{"code":"IO_ERROR","message":"m","retryable":false,"details":null}})"},
  });
}

TEST(ExportSnapshotCodec, Refusals) {
  test_support::expect_refusals<ExportSnapshot>({
      {export_with(R"("format":"pdf","byte_count":1,"note":1)"),
       "unknown field `note`, expected one of `export_id`, `revision`, `format`, `filename`, `mime_type`, "
       "`byte_count`, `sha256`, `expires_at`, `source_count`, `source_set_digest`",
       "note"},
      {export_with(R"("format":"PDF","byte_count":1)"),
       "unknown variant `PDF`, expected one of `markdown`, `markdown_bundle`, `docx`, `pdf`, `excalidraw`, "
       "`image`, `attachment_bundle`",
       "format"},
      {export_with(R"("format":"pdf","byte_count":-1)"), "invalid value: integer `-1`, expected usize", "byte_count"},
      {export_with(R"("format":"pdf","byte_count":1.0)"), "invalid type: floating point `1.0`, expected usize", "byte_count"},
      {export_with(R"("format":null,"byte_count":1)"), "invalid type: null, expected string or map", "format"},
      {R"(["e1","r","pdf","a.pdf","application/pdf",1,"h",null,2])",
       "invalid length 9, expected struct ExportSnapshot with 10 elements", "."},
      {R"(["e1","r","pdf","a.pdf","application/pdf",1,"h",null,2,"s",0])",
       "invalid length 11, expected fewer elements in array", "."},
      {R"(1)", "invalid type: integer `1`, expected struct ExportSnapshot", "."},
  });
  test_support::expect_refusals<ExportJobSnapshot>({
      {R"(["e1","t","q",1,"s","ready",null])", "invalid length 7, expected struct ExportJobSnapshot with 8 elements",
       "."},
      {R"({"export_id":"e1","created_at":"t","request_digest":"q","source_count":1,"source_set_digest":"s"})",
       "missing field `state`", "."},
      {R"({"export_id":"e1","request_digest":"q","source_count":1,"source_set_digest":"s"})",
       "missing field `created_at`", "."},
      {R"({"export_id":"e1","created_at":"t","request_digest":"q","source_count":1,"source_set_digest":"s",)"
       R"("state":null})",
       "invalid type: null, expected string or map", "state"},
      {R"({"export_id":"e1","created_at":"t","request_digest":"q","source_count":1,"source_set_digest":"s",)"
       R"("state":"done"})",
       "unknown variant `done`, expected one of `pending`, `ready`, `failed`", "state"},
      {R"([])", "invalid length 0, expected struct ExportJobSnapshot with 8 elements", "."},
      {R"("e1")", "invalid type: string \"e1\", expected struct ExportJobSnapshot", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
