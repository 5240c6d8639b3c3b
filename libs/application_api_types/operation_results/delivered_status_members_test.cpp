// The status records that read a domain's result from the same object as its delivery status: uploads,
// drawings, and the job, queue, resource, capture, processing, report and memo write receipts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/operation_results/operation_status.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;
using test_support::expect_content_refusals;
using test_support::parse_case;
using test_support::Refusal;

const std::string kUploadKeys =
    R"("byte_count":3,"expires_at":"2026-01-02T00:00:00Z","mime_type":"text/plain","name":"a.txt",)"
    R"("revision":"u1","sha256":"abc","upload_id":"up1","uploaded_bytes":0)";

TEST(UploadOperationStatusResult, ReadsTheSnapshotBesideItsOwnMembers) {
  const auto full = decode_case<UploadOperationStatusResult>(
      R"({"attachment_id":"a1","editor_delivery":"applied","memo_id":"m1","operation_id":"op",)"
      R"("original_request":null,"state":"committed","status":"committed",)" +
      kUploadKeys + "}");
  EXPECT_EQ(full.operation_id, "op");
  EXPECT_EQ(full.editor_delivery, EditorDeliveryStatus::Applied);
  EXPECT_EQ(full.original_request, std::nullopt);
  EXPECT_EQ(full.upload.upload_id, "up1");
  EXPECT_EQ(full.upload.attachment_id, "a1");
  const auto bare = decode_case<UploadOperationStatusResult>(
      R"({"editor_delivery":"pending","operation_id":"op","state":"uploading",)" + kUploadKeys + "}");
  EXPECT_EQ(bare.upload.attachment_id, std::nullopt);
  EXPECT_EQ(bare.upload.memo_id, std::nullopt);
  EXPECT_EQ(bare.original_request, std::nullopt);

  expect_content_refusals<UploadOperationStatusResult>({
      {R"({"operation_id":"op","state":"uploading",)" + kUploadKeys + "}", "missing field `editor_delivery`", "."},
      {R"({"state":"uploading",)" + kUploadKeys + "}", "missing field `operation_id`", "."},
      {R"({"editor_delivery":"pending","operation_id":"op",)" + kUploadKeys + "}", "missing field `state`", "."},
      {R"({"editor_delivery":"pending","operation_id":"op","state":"uploading"})", "missing field `upload_id`", "."},
      {R"([")" + std::string("op") + R"("])", "invalid type: sequence, expected struct UploadOperationStatusResult",
       "."},
  });
}

TEST(DrawingOperationStatusResult, ReadsTheMemoWriteAndItsAttachment) {
  const std::string attachment =
      R"({"attachment_id":"a1","available":true,"byte_count":null,"created_at":"2026-01-01T00:00:00Z",)"
      R"("memo_id":"m1","mime_type":"image/png","name":"d.png","name_truncated":false,"owner_revision":"r2",)"
      R"("reference":"ref","revision":"ar1","sha256":null,"shared":false})";
  const std::string receipt = R"("affected_ids":["m1"],"operation_id":"op","status":"committed")";
  const auto drawing = decode_case<DrawingOperationStatusResult>(
      "{" + receipt + R"(,"attachment":)" + attachment +
      R"(,"editor_delivery":"applied","original_request":{"ignored":true}})");
  EXPECT_EQ(drawing.result.receipt.operation_id, "op");
  EXPECT_EQ(drawing.result.receipt.affected_ids, std::vector<std::string>{"m1"});
  EXPECT_EQ(drawing.result.attachment.attachment_id, "a1");
  EXPECT_EQ(drawing.result.attachment.byte_count, std::nullopt);
  EXPECT_EQ(drawing.editor_delivery, EditorDeliveryStatus::Applied);

  std::string loose = attachment;
  loose.insert(1, R"("extra":1,)");
  expect_content_refusals<DrawingOperationStatusResult>({
      {"{" + receipt + "}", "missing field `editor_delivery`", "."},
      {"{" + receipt + R"(,"attachment":null,"editor_delivery":"applied"})",
       "invalid type: null, expected struct AttachmentSnapshot", "attachment"},
      {"{" + receipt + R"(,"editor_delivery":"applied"})", "missing field `attachment`", "."},
      {"{" + receipt + R"(,"attachment":)" + loose + R"(,"editor_delivery":"applied"})",
       "unknown field `extra`, expected one of `attachment_id`, `memo_id`, `owner_revision`, `revision`, `name`, "
       "`name_truncated`, `mime_type`, `created_at`, `reference`, `shared`, `available`, `byte_count`, `sha256`",
       "attachment.extra"},
      {R"({"attachment":)" + attachment + R"(,"editor_delivery":"applied","operation_id":"op","status":"s"})",
       "missing field `affected_ids`", "."},
      // A missing attachment is reported before anything wrong in the memo write.
      {R"({"affected_ids":["m1"],"editor_delivery":"applied","operation_id":"op","status":5})",
       "missing field `attachment`", "."},
      {"{" + receipt + R"(,"attachment":)" + attachment + R"(,"editor_delivery":"applied","memo":7})",
       "invalid type: integer `7`, expected struct MutationMemo", "memo"},
  });
  // Written as the save's answer (the memo write, then the attachment) followed by the delivery status.
  const std::string written = json::to_text(drawing);
  EXPECT_LT(written.find(R"("resources":)"), written.find(R"("attachment":)")) << written;
  EXPECT_LT(written.find(R"("attachment":)"), written.find(R"("editor_delivery":)")) << written;
}

// The report of a report change is read from the buffered members of the status, whatever input the status
// itself came from: an array with an element too many is refused with the buffered text.
TEST(ReportOperationStatusResult, ReadsItsReportFromTheBufferedMembers) {
  const std::string report =
      R"(["r1","rv1","failed","t1","t2",null,null,null,true,false,null,null,false,null,null,false,0,3)";
  const std::string status =
      R"({"affected_ids":["r1"],"editor_delivery":"applied","operation_id":"op","status":"committed","report":)";
  const auto changed = decode_case<ReportOperationStatusResult>(status + report + "]}");
  EXPECT_EQ(changed.result.report.report_id, "r1");
  EXPECT_EQ(changed.result.report.message_count, core::json::Size{3});
  test_support::expect_value_and_content_refusals<ReportOperationStatusResult>({
      {status + report + ",4]}", "invalid length 19, expected 18 elements in sequence", "report"},
  });
}

// Each receipt, given whole, is read by its own member; changed as each case says, by the member named.
struct MemberCase {
  std::string name;
  std::string input;
  std::size_t member;
};

TEST(AcceptanceStatusMembers, ExtraKeysNeverRefuseAMemberAndMissingOnesPassItOn) {
  constexpr std::size_t kJob = 11, kQueue = 12, kCapture = 14, kProcessing = 15, kReportDeletion = 16,
                        kPersisted = 18, kNone = std::variant_npos;
  const std::string job = R"("editor_delivery":"pending","operation_id":"op","status":"accepted")";
  const std::string capture =
      R"("action":"start","capture_id":"c","editor_delivery":"pending","operation_id":"op","session_id":"s",)"
      R"("status":"accepted")";
  const std::vector<MemberCase> cases = {
      {"a job receipt", "{" + job + R"(,"job_id":"j","report_id":"r"})", kJob},
      {"a job receipt with a task id", "{" + job + R"(,"job_id":"j","report_id":"r","task_id":"t"})", kJob},
      {"a job receipt without its report", "{" + job + R"(,"job_id":"j"})", kNone},
      {"a queue receipt", "{" + job + R"(,"task_id":"t"})", kQueue},
      {"a capture receipt", "{" + capture + R"(,"memo_id":"m"})", kCapture},
      {"a capture receipt with a null configuration", "{" + capture + R"(,"configuration_revision":null,"memo_id":"m"})",
       kCapture},
      {"a capture receipt without its memo", "{" + capture + "}", kNone},
      {"a processing receipt without its memo", "{" + job + R"(,"processing_id":"p"})", kProcessing},
      {"a report deletion", "{" + job + R"(,"affected_ids":["r"],"removed_notification_count":0,"report_id":"r"})",
       kReportDeletion},
      {"a report deletion with a negative count",
       "{" + job + R"(,"affected_ids":["r"],"removed_notification_count":-1,"report_id":"r"})", kPersisted},
      {"a report change whose report lacks its message count",
       "{" + job + R"(,"affected_ids":["r"],"report":{"report_id":"r"}})", kPersisted},
      {"a memo write receipt with a null request", "{" + job + R"(,"affected_ids":[],"original_request":null})",
       kPersisted},
      {"a memo write receipt with a request that is none",
       "{" + job + R"(,"affected_ids":[],"original_request":{"operation":"nothing"}})", kNone},
      {"a job receipt with a null delivery",
       R"({"editor_delivery":null,"job_id":"j","operation_id":"op","report_id":"r","status":"accepted"})", kNone},
  };
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = json::decode_value<OperationStatusResponse>(parse_case(c.input));
    EXPECT_EQ(decoded.has_value() ? decoded->index() : kNone, c.member);
  }
  const auto capture_status = json::decode_value<OperationStatusResponse>(parse_case("{" + capture + R"(,"memo_id":"m"})"));
  ASSERT_TRUE(capture_status.has_value());
  EXPECT_EQ(std::get<CaptureAcceptanceStatus>(*capture_status).result.configuration_revision, std::nullopt);
}

TEST(AcceptanceStatusMembers, ResultsWriteTheirOptionalMembersAsNull) {
  EXPECT_EQ(json::to_text(CaptureAcceptance{CaptureAction::Configure, "op", "accepted", "c", "s", "m", std::nullopt}),
            R"({"action":"configure","operation_id":"op","status":"accepted","capture_id":"c","session_id":"s",)"
            R"("memo_id":"m","configuration_revision":null})");
  EXPECT_EQ(json::to_text(ProcessingAcceptance{"op", "accepted", "p", std::nullopt}),
            R"({"operation_id":"op","status":"accepted","processing_id":"p","memo_id":null})");
  EXPECT_EQ(json::to_text(ModelResourceAcceptance{ModelResourceAction::RemoveSlots, "op", "accepted"}),
            R"({"action":"remove_slots","operation_id":"op","status":"accepted"})");
}

TEST(AcceptanceStatusMembers, ActionsNameTheirVariants) {
  expect_content_refusals<ModelResourceAction>({
      {R"("start")", "unknown variant `start`, expected `add_slots` or `remove_slots`", "."},
      {"{}", "invalid value: map, expected map with a single key", "."},
      {R"({"add_slots":null,"remove_slots":null})", "invalid value: map, expected map with a single key", "."},
      {"5", "invalid type: integer `5`, expected string or map", "."},
  });
  expect_content_refusals<CaptureAction>({
      {R"("pause")", "unknown variant `pause`, expected one of `start`, `stop`, `configure`", "."},
  });
  EXPECT_EQ(json::decode_content<CaptureAction>(parse_case(R"({"stop":{}})")).value(), CaptureAction::Stop);
  EXPECT_EQ(json::decode_content<ModelResourceAction>(parse_case(R"({"remove_slots":null})")).value(),
            ModelResourceAction::RemoveSlots);
}

}  // namespace
}  // namespace quillet::application_api_types
