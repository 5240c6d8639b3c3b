#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/uploads/upload_contracts.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

constexpr const char* kUploadingSnapshotText =
    R"({"upload_id":"u","revision":"r","name":"a.pdf","mime_type":"application/pdf","byte_count":10,)"
    R"("sha256":"h","uploaded_bytes":0,"expires_at":"2026-01-01T00:00:00Z","state":"uploading",)"
    R"("attachment_id":null,"memo_id":null})";

std::string upload_snapshot_with(const std::string& members) {
  return R"({"upload_id":"u","revision":"r","name":"a.pdf","mime_type":"application/pdf","byte_count":10,)"
         R"("sha256":"h","expires_at":"2026-01-01T00:00:00Z",)" +
         members + "}";
}

// Absent and null attachment and memo both hold nothing and are written as null; a state may be named by a
// one-member map with a null value; the array form gives the eleven fields by position.
TEST(UploadSnapshotCodec, ReadsEveryFormToOneRecord) {
  test_support::expect_canonical_texts<UploadSnapshot>({
      {upload_snapshot_with(R"("uploaded_bytes":0,"state":"uploading")"), kUploadingSnapshotText},
      {upload_snapshot_with(R"("uploaded_bytes":0,"state":{"uploading":null},"attachment_id":null)"), kUploadingSnapshotText},
      {R"(["u","r","a.pdf","application/pdf",10,"h",0,"2026-01-01T00:00:00Z","uploading",null,null])",
       kUploadingSnapshotText},
      {upload_snapshot_with(R"("uploaded_bytes":10,"state":{"committed":null},"attachment_id":"a","memo_id":"m")"),
       R"({"upload_id":"u","revision":"r","name":"a.pdf","mime_type":"application/pdf","byte_count":10,)"
       R"("sha256":"h","uploaded_bytes":10,"expires_at":"2026-01-01T00:00:00Z","state":"committed",)"
       R"("attachment_id":"a","memo_id":"m"})"},
  });
  const auto upload = test_support::decode_case<UploadSnapshot>(kUploadingSnapshotText);
  EXPECT_EQ(json::write_compact(json::to_value(upload)),
            R"({"attachment_id":null,"byte_count":10,"expires_at":"2026-01-01T00:00:00Z","memo_id":null,)"
            R"("mime_type":"application/pdf","name":"a.pdf","revision":"r","sha256":"h","state":"uploading",)"
            R"("upload_id":"u","uploaded_bytes":0})");
  test_support::expect_names_round_trip<UploadState>();
}

TEST(UploadSnapshotCodec, RefusesWithTheRecordsTexts) {
  test_support::expect_refusals<UploadSnapshot>({
      {R"({"upload_id":"u","revision":"r","mime_type":"m","byte_count":1,"sha256":"h","uploaded_bytes":0,)"
       R"("expires_at":"e"})",
       "missing field `name`", "."},
      {upload_snapshot_with(R"("uploaded_bytes":0,"state":"Committed")"),
       "unknown variant `Committed`, expected one of `uploading`, `committed`, `cancelled`", "state"},
      {upload_snapshot_with(R"("uploaded_bytes":0,"state":null)"), "invalid type: null, expected string or map", "state"},
      {upload_snapshot_with(R"("uploaded_bytes":0,"state":{"committed":0})"), "invalid type: integer `0`, expected unit",
       "state.committed"},
      {upload_snapshot_with(R"("uploaded_bytes":-1,"state":"uploading")"), "invalid value: integer `-1`, expected u64",
       "uploaded_bytes"},
      {upload_snapshot_with(R"("uploaded_bytes":2.0,"state":"uploading")"), "invalid type: floating point `2.0`, expected u64",
       "uploaded_bytes"},
      {upload_snapshot_with(R"("uploaded_bytes":0,"state":"uploading","owner":null)"),
       "unknown field `owner`, expected one of `upload_id`, `revision`, `name`, `mime_type`, `byte_count`, "
       "`sha256`, `uploaded_bytes`, `expires_at`, `state`, `attachment_id`, `memo_id`",
       "owner"},
      {R"(["u","r","a.pdf","application/pdf",10,"h",0,"2026-01-01T00:00:00Z","uploading",null])",
       "invalid length 10, expected struct UploadSnapshot with 11 elements", "."},
      {R"(["u","r","a.pdf","application/pdf",10,"h",0,"e","uploading",null,null,null])",
       "invalid length 12, expected fewer elements in array", "."},
      {"null", "invalid type: null, expected struct UploadSnapshot", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
