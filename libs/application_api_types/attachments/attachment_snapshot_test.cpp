#include <gtest/gtest.h>

#include <string>

#include "application_api_types/attachments/attachment_contracts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_canonical_texts;
using test_support::expect_value_and_content_refusals;

const std::string kAttachmentSnapshotText =
    R"({"attachment_id":"a1","memo_id":"m1","owner_revision":"r2","revision":"ar1","name":"d.png",)"
    R"("name_truncated":false,"mime_type":"image/png","created_at":"2026-01-01T00:00:00Z","reference":"ref",)"
    R"("shared":true,"available":false,"byte_count":null,"sha256":null})";

TEST(AttachmentSnapshot, WritesEveryKeyInOrderWithAbsentSizesAsNull) {
  expect_canonical_texts<AttachmentSnapshot>({
      {kAttachmentSnapshotText, kAttachmentSnapshotText},
      {R"({"attachment_id":"a1","available":false,"created_at":"2026-01-01T00:00:00Z","memo_id":"m1",)"
       R"("mime_type":"image/png","name":"d.png","name_truncated":false,"owner_revision":"r2","reference":"ref",)"
       R"("revision":"ar1","shared":true})",
       kAttachmentSnapshotText},
      {R"(["a1","m1","r2","ar1","d.png",false,"image/png","2026-01-01T00:00:00Z","ref",true,false,7,"ff"])",
       R"({"attachment_id":"a1","memo_id":"m1","owner_revision":"r2","revision":"ar1","name":"d.png",)"
       R"("name_truncated":false,"mime_type":"image/png","created_at":"2026-01-01T00:00:00Z","reference":"ref",)"
       R"("shared":true,"available":false,"byte_count":7,"sha256":"ff"})"},
  });
}

TEST(AttachmentSnapshot, RefusesWhatTheRecordDoesNotHold) {
  const std::string keys = "expected one of `attachment_id`, `memo_id`, `owner_revision`, `revision`, `name`, "
                           "`name_truncated`, `mime_type`, `created_at`, `reference`, `shared`, `available`, "
                           "`byte_count`, `sha256`";
  std::string sized = kAttachmentSnapshotText;
  sized.insert(1, R"("size":1,)");
  std::string unshared = kAttachmentSnapshotText;
  unshared.replace(unshared.find(R"("shared":true,)"), 14, "");
  std::string one_revision = kAttachmentSnapshotText;
  one_revision.replace(one_revision.find(R"("owner_revision":"r2",)"), 22, "");
  std::string null_flag = kAttachmentSnapshotText;
  null_flag.replace(null_flag.find(R"("name_truncated":false)"), 22, R"("name_truncated":null)");
  std::string negative = kAttachmentSnapshotText;
  negative.replace(negative.find(R"("byte_count":null)"), 17, R"("byte_count":-1)");
  expect_value_and_content_refusals<AttachmentSnapshot>({
      {sized, "unknown field `size`, " + keys, "size"},
      {unshared, "missing field `shared`", "."},
      {one_revision, "missing field `owner_revision`", "."},
      {null_flag, "invalid type: null, expected a boolean", "name_truncated"},
      {negative, "invalid value: integer `-1`, expected u64", "byte_count"},
      {R"(["a1","m1","r2","ar1","d.png",false,"image/png","2026-01-01T00:00:00Z","ref",true,false])",
       "invalid length 11, expected struct AttachmentSnapshot with 13 elements", "."},
      {R"("a1")", R"(invalid type: string "a1", expected struct AttachmentSnapshot)", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
