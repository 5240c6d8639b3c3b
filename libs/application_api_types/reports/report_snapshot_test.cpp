#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/reports/report_records.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::expect_canonical_texts;
using test_support::expect_value_and_content_refusals;

// Every key in declaration order, the optional ones none.
const std::string kReportSnapshotText =
    R"({"report_id":"r1","revision":"rv1","status":"completed","created_at":"t1","updated_at":"t2",)"
    R"("memo_id":null,"plan_id":null,"instance_date":null,"is_viewed":false,"is_deferred":false,)"
    R"("request_excerpt":null,"request_total_bytes":null,"request_truncated":false,"error_excerpt":null,)"
    R"("error_total_bytes":null,"error_truncated":false,"body_total_bytes":10,"message_count":0})";
const std::string kReportRequiredKeys =
    R"("body_total_bytes":10,"created_at":"t1","error_truncated":false,"is_deferred":false,"is_viewed":false,)"
    R"("message_count":0,"report_id":"r1","request_truncated":false,"revision":"rv1","status":"completed",)"
    R"("updated_at":"t2")";

// The required keys with one set to `value` (JSON text).
std::string snapshot_with(const std::string& key, const std::string& value) {
  core::json::Json snapshot = test_support::parse_case("{" + kReportRequiredKeys + "}");
  snapshot[key] = test_support::parse_case(value);
  return snapshot.dump();
}

TEST(ReportSnapshot, WritesAllEighteenKeysAndReadsBothForms) {
  const std::string full =
      R"({"report_id":"r1","revision":"rv1","status":"failed","created_at":"t1","updated_at":"t2",)"
      R"("memo_id":"m1","plan_id":"p1","instance_date":"2026-01-01","is_viewed":true,"is_deferred":true,)"
      R"("request_excerpt":"do","request_total_bytes":200,"request_truncated":true,"error_excerpt":"no",)"
      R"("error_total_bytes":20,"error_truncated":true,"body_total_bytes":0,"message_count":3})";
  expect_canonical_texts<ReportSnapshot>({
      {"{" + kReportRequiredKeys + "}", kReportSnapshotText},
      {snapshot_with("messages", R"([{"text":"ignored"}])"), kReportSnapshotText},
      {snapshot_with("status", R"({"completed":null})"), kReportSnapshotText},
      {full, full},
      {R"(["r1","rv1","failed","t1","t2","m1","p1","2026-01-01",true,true,"do",200,true,"no",20,true,0,3])", full},
  });
}

TEST(ReportSnapshot, RefusesMistypedOrMissingValues) {
  std::string no_body = "{" + kReportRequiredKeys + "}";
  no_body.replace(no_body.find(R"("body_total_bytes":10,)"), 22, "");
  expect_value_and_content_refusals<ReportSnapshot>({
      {snapshot_with("status", R"("queued")"), "unknown variant `queued`, expected one of `active`, `completed`, `failed`",
       "status"},
      {snapshot_with("is_viewed", "1"), "invalid type: integer `1`, expected a boolean", "is_viewed"},
      {snapshot_with("message_count", "-1"), "invalid value: integer `-1`, expected usize", "message_count"},
      {snapshot_with("message_count", "1.5"), "invalid type: floating point `1.5`, expected usize", "message_count"},
      {no_body, "missing field `body_total_bytes`", "."},
      {R"(["r1","rv1","failed","t1","t2","m1","p1","2026-01-01",true,true,"do",200,true,"no",20,true,0])",
       "invalid length 17, expected struct ReportSnapshot with 18 elements", "."},
      {"null", "invalid type: null, expected struct ReportSnapshot", "."},
  });
  test_support::expect_content_refusals<ReportSnapshot>(
      {{R"(["r1","rv1","failed","t1","t2","m1","p1","2026-01-01",true,true,"do",200,true,"no",20,true,0,3,4])",
        "invalid length 19, expected 18 elements in sequence", "."}});
  // Read from the status union's buffered value, the status's one-key form also takes an empty object.
  auto buffered = core::json::decode_content<ReportSnapshot>(test_support::parse_case(snapshot_with("status", R"({"failed":{}})")));
  ASSERT_TRUE(buffered.has_value()) << buffered.error().message;
  EXPECT_EQ(buffered->status, ReportStatus::Failed);
}

}  // namespace
}  // namespace quillet::application_api_types
