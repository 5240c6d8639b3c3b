// The request records of documents.import, uploads.begin and uploads.commit with the records they nest: the text
// a receipt keeps of each (keys in declaration order) and the refusals not met by the operations' own tables.
#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/imports/document_import.h"
#include "application_api_types/selections/memo_precondition.h"
#include "application_api_types/uploads/upload_contracts.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::expect_canonical_texts;
using test_support::expect_duplicate_key_in_text;
using test_support::expect_refusals;

TEST(FileRequestRecordTexts, BeginRequests) {
  expect_canonical_texts<UploadBeginRequest>({
      // Text only: size and digest take their defaults, the absent binary payload is not written.
      {R"({"name":"a.md","mime_type":"text/markdown","text":"hi","idempotency_key":"k"})",
       R"({"name":"a.md","mime_type":"text/markdown","byte_count":0,"sha256":"","text":"hi","idempotency_key":"k"})"},
      // The payload-less begin of a chunked upload writes neither payload key.
      {R"({"idempotency_key":"k","sha256":"h","byte_count":9,"mime_type":"m","name":"a"})",
       R"({"name":"a","mime_type":"m","byte_count":9,"sha256":"h","idempotency_key":"k"})"},
      {R"({"name":"a","mime_type":"m","data_base64":"AA==","text":null,"idempotency_key":"k"})",
       R"({"name":"a","mime_type":"m","byte_count":0,"sha256":"","data_base64":"AA==","idempotency_key":"k"})"},
  });
}

TEST(FileRequestRecordTexts, CommitAndImportRequests) {
  constexpr const char* kCommit =
      R"({"upload_id":"u","expected_revision":"r","owner":{"memo_id":"m","expected_revision":"mr"},)"
      R"("append_to":null,"idempotency_key":"k"})";
  expect_canonical_texts<UploadCommitRequest>({
      {R"({"upload_id":"u","expected_revision":"r","owner":["m","mr"],"idempotency_key":"k"})", kCommit},
      {R"({"upload_id":"u","expected_revision":"r","owner":["m","mr"],"idempotency_key":"k","append_to":null})",
       kCommit},
      {R"(["u","r",["m","mr"],null,"k"])", kCommit},
  });

  constexpr const char* kSource = R"({"document":{"upload_id":"u","expected_revision":"r"},"assets":[]})";
  expect_canonical_texts<DocumentImportSource>({
      {R"({"document":["u","r"]})", kSource},
      {R"({"assets":[],"document":["u","r"]})", kSource},
      {R"({"document":["u","r"],"assets":[["img.png",["u2","r2"]]]})",
       R"({"document":{"upload_id":"u","expected_revision":"r"},"assets":[{"reference":"img.png",)"
       R"("upload":{"upload_id":"u2","expected_revision":"r2"}}]})"},
  });
  expect_canonical_texts<DocumentImportRequest>({
      {R"({"idempotency_key":"k","as_drafts":true,"sources":[{"document":["u","r"]}],"parent_folder_id":"f"})",
       std::string(R"({"sources":[)") + kSource +
           R"(],"parent_folder_id":"f","as_drafts":true,"idempotency_key":"k"})"},
  });
}

TEST(FileRequestRecordRefusals, EveryRecordIsStrict) {
  expect_refusals<UploadedFilePrecondition>({
      {R"({"upload_id":"u","expected_revision":"r","title":"t"})",
       "unknown field `title`, expected `upload_id` or `expected_revision`", "."},
      {R"("u")", R"(invalid type: string "u", expected struct UploadedFilePrecondition)", "."},
  });
  expect_refusals<MemoPrecondition>({
      {R"({"memo_id":"m","expected_revision":"r","title":"t"})",
       "unknown field `title`, expected `memo_id` or `expected_revision`", "title"},
  });
  expect_refusals<DocumentImportAsset>({
      {R"({"reference":"x","upload":["u","r"],"title":"t"})",
       "unknown field `title`, expected `reference` or `upload`", "."},
      {R"(["x"])", "invalid length 1, expected struct DocumentImportAsset with 2 elements", "."},
      {"null", "invalid type: null, expected struct DocumentImportAsset", "."},
  });
  expect_refusals<DocumentImportSource>({
      {R"({"document":["u","r"],"title":"t"})", "unknown field `title`, expected `document` or `assets`", "."},
      {R"({"document":["u","r"],"assets":null})", "invalid type: null, expected a sequence", "assets"},
      {"[]", "invalid length 0, expected struct DocumentImportSource with 2 elements", "."},
      {"5", "invalid type: integer `5`, expected struct DocumentImportSource", "."},
  });
  expect_refusals<DocumentImportRequest>({
      {R"({"sources":[],"idempotency_key":"k","as_drafts":"true"})",
       R"(invalid type: string "true", expected a boolean)", "as_drafts"},
      {R"({"sources":null,"idempotency_key":"k"})", "invalid type: null, expected a sequence", "sources"},
  });
  expect_refusals<UploadBeginRequest>({
      {R"({"name":"a","mime_type":"m","idempotency_key":"k","title":"t"})",
       "unknown field `title`, expected one of `name`, `mime_type`, `byte_count`, `sha256`, `text`, `data_base64`, "
       "`idempotency_key`",
       "title"},
      {R"({"name":"a","mime_type":"m","idempotency_key":"k","byte_count":1.5})",
       "invalid type: floating point `1.5`, expected u64", "byte_count"},
      {R"({"name":"a","mime_type":"m","idempotency_key":"k","byte_count":"5"})",
       R"(invalid type: string "5", expected u64)", "byte_count"},
      {"7", "invalid type: integer `7`, expected struct UploadBeginRequest", "."},
  });
  expect_refusals<UploadCommitRequest>({
      {R"({"upload_id":"u","expected_revision":"r","owner":["m","mr"],"idempotency_key":"k","title":"t"})",
       "unknown field `title`, expected one of `upload_id`, `expected_revision`, `owner`, `append_to`, "
       "`idempotency_key`",
       "title"},
      {"true", "invalid type: boolean `true`, expected struct UploadCommitRequest", "."},
  });
}

TEST(FileRequestRecordRefusals, ARepeatedKeyInReceiptTextIsRefused) {
  expect_duplicate_key_in_text<UploadBeginRequest>(
      R"({"name":"a","mime_type":"m","name":"b","idempotency_key":"k"})", "name");
  expect_duplicate_key_in_text<UploadCommitRequest>(
      R"({"upload_id":"u","expected_revision":"r","owner":{"memo_id":"m","memo_id":"n","expected_revision":"mr"},)"
      R"("idempotency_key":"k"})",
      "memo_id");
  expect_duplicate_key_in_text<DocumentImportRequest>(
      R"({"sources":[{"document":["u","r"],"assets":[],"assets":[]}],"idempotency_key":"k"})", "assets");
}

}  // namespace
}  // namespace quillet::application_api_types
