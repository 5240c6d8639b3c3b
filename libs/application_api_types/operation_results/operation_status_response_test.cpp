#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/operation_results/operation_status.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::parse_case;

constexpr const char* kNoMember = "data did not match any variant of untagged enum OperationStatusResponse";

// A status text and the member, by its place in the union, that reads it.
struct StatusCase {
  std::string name;
  std::string input;
  std::size_t member;
};

// Reads `text` as the union; the member's index, or npos with the union's error checked.
std::size_t member_reading(const std::string& text) {
  auto decoded = json::decode_value<OperationStatusResponse>(parse_case(text));
  if (decoded.has_value()) return decoded->index();
  EXPECT_EQ(decoded.error().message, kNoMember);
  EXPECT_EQ(decoded.error().path, ".");
  return std::variant_npos;
}

const std::string kResource = R"({"kind":"memo","resource_id":"m1","revision":"r2"})";
const std::string kAttachment =
    R"({"attachment_id":"a1","available":true,"byte_count":3,"created_at":"2026-01-01T00:00:00Z","memo_id":"m1",)"
    R"("mime_type":"image/png","name":"d.png","name_truncated":false,"owner_revision":"r2","reference":"ref",)"
    R"("revision":"ar1","sha256":null,"shared":false})";

// One status of each domain, written as its operation writes it: it reads back as its own member and is written
// again key for key.
TEST(OperationStatusResponse, EachDomainsStatusReadsAsItsOwnMember) {
  const std::vector<StatusCase> cases = {
      {"shared folder",
       R"({"completed_folder_ids":["f1"],"current_effect":{"completed_folder_ids":["f1"],"generation":"g1",)"
       R"("move_id":"mv1","pending_folder_ids":["f2"],"state":"moving"},"editor_delivery":"no_open_editor",)"
       R"("generation":"g1","memo_ids":["m1"],"memos":[],"move_id":"mv1","operation_id":"op1",)"
       R"("pending_folder_ids":["f2"],"placement_revision":"p1","routing_revision":4,"state":"pending_sync"})",
       0},
      {"assistant chat",
       R"({"chat_id":"c1","editor_delivery":"pending","operation_id":"op2","revision":"cr1","status":"committed"})",
       1},
      {"assistant voice",
       R"({"chat_id":null,"editor_delivery":"no_open_editor","operation_id":"op3","status":"accepted","voice_id":"v1"})",
       2},
      {"conflict resolution",
       R"({"affected_ids":["m1"],"deferred_conflict_ids":[],"editor_delivery":"applied","error":null,)"
       R"("operation_id":"op4","provider_write_state":"verified","resolved_conflict_ids":["k1"],"resources":[)" +
           kResource + R"(],"status":"committed","unresolved_conflict_ids":[]})",
       3},
      {"recovery discard",
       R"({"editor_delivery":"applied","memo_id":"m1","operation_id":"op5","recovery_id":"rc1","status":"discarded"})",
       4},
      {"document import",
       R"({"affected_ids":["m1"],"editor_delivery":"no_open_editor","memos":[],"operation_id":"op6",)"
       R"("resources":[],"status":"committed","warnings":[]})",
       5},
      {"upload",
       R"({"attachment_id":null,"byte_count":3,"editor_delivery":"pending","expires_at":"2026-01-02T00:00:00Z",)"
       R"("memo_id":null,"mime_type":"text/plain","name":"a.txt","operation_id":"op7","revision":"u1",)"
       R"("sha256":"abc","state":"uploading","upload_id":"up1","uploaded_bytes":0})",
       6},
      {"drawing",
       R"({"affected_ids":["m1"],"attachment":)" + kAttachment +
           R"(,"editor_delivery":"applied","memo":null,"operation_id":"op8","resources":[],"status":"committed",)"
           R"("warnings":[]})",
       7},
      {"view",
       R"({"operation_id":"op9","scope":{"label":"All","revision":"v1","scope_id":"s1","screen":"memos",)"
       R"("view_id":"w1"},"status":"applied_to_view"})",
       8},
      {"list selection",
       R"({"operation_id":"op10","scope":{"header_memo_count":0,"label":"All","memo_count":2,"revision":"l1",)"
       R"("row_count":2,"scope_id":"s1","selected_count":1,"selected_row_count":1,"view_id":"w1"},"status":"applied"})",
       9},
      {"analysis",
       R"({"coverage":"all given","editor_delivery":"no_open_editor","operation_id":"op11",)"
       R"("result":{"summary":"s"},"sources":[],"status":"completed"})",
       10},
      {"job", R"({"editor_delivery":"applied","job_id":"j1","operation_id":"op12","report_id":"r1","status":"accepted"})",
       11},
      {"queue", R"({"editor_delivery":"pending","operation_id":"op13","status":"accepted","task_id":"t1"})", 12},
      {"model resources",
       R"({"action":"add_slots","editor_delivery":"pending","operation_id":"op14","status":"accepted"})", 13},
      {"capture",
       R"({"action":"start","capture_id":"cp1","configuration_revision":null,"editor_delivery":"pending",)"
       R"("memo_id":"m1","operation_id":"op15","session_id":"se1","status":"accepted"})",
       14},
      {"processing",
       R"({"editor_delivery":"pending","memo_id":"m1","operation_id":"op16","processing_id":"pr1","status":"accepted"})",
       15},
      {"report deletion",
       R"({"affected_ids":["r1"],"editor_delivery":"no_open_editor","operation_id":"op17","removed_notification_count":2,)"
       R"("report_id":"r1","status":"committed"})",
       16},
      {"report change",
       R"({"affected_ids":["r1"],"editor_delivery":"no_open_editor","operation_id":"op18","report":{)"
       R"("body_total_bytes":0,"created_at":"2026-01-01T00:00:00Z","error_excerpt":null,"error_total_bytes":null,)"
       R"("error_truncated":false,"instance_date":null,"is_deferred":false,"is_viewed":true,"memo_id":null,)"
       R"("message_count":0,"plan_id":null,"report_id":"r1","request_excerpt":null,"request_total_bytes":null,)"
       R"("request_truncated":false,"revision":"rv2","status":"completed","updated_at":"2026-01-01T00:00:00Z"},)"
       R"("status":"committed"})",
       17},
      {"memo write",
       R"({"affected_ids":["m1"],"editor_delivery":"applied","memo":null,"operation_id":"op19","resources":[],)"
       R"("status":"committed","warnings":[]})",
       18},
      {"editor",
       R"({"base_revision":"b1","dirty":true,"draft_revision":"d2","editing_conflict":false,"editing_conflict_id":null,)"
       R"("editor_delivery":null,"editor_session_id":"e1","error":null,"operation_id":"editor:1",)"
       R"("persisted_revision":null,"status":"applied_to_draft"})",
       19},
  };
  ASSERT_EQ(cases.size(), std::variant_size_v<OperationStatusResponse>);
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const json::Json input = parse_case(c.input);
    auto decoded = json::decode_value<OperationStatusResponse>(input);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    EXPECT_EQ(decoded->index(), c.member);
    EXPECT_EQ(json::to_value(*decoded), input);
    auto from_text = json::decode_text<OperationStatusResponse>(c.input);
    ASSERT_TRUE(from_text.has_value()) << from_text.error().message;
    EXPECT_EQ(*from_text, *decoded);
  }
}

// Where more than one member could read a value, the earlier one does; what no member reads gets the union's
// own error, never a member's.
TEST(OperationStatusResponse, TheFirstFittingMemberWins) {
  const std::size_t none = std::variant_npos;
  const std::string recovery =
      R"("editor_delivery":"applied","memo_id":"m1","operation_id":"op","recovery_id":"rc1","status":"discarded")";
  const std::string job = R"("job_id":"j1","operation_id":"op","report_id":"r1","status":"accepted")";
  const std::vector<StatusCase> cases = {
      {"a chat status naming a voice input is the chat status",
       R"({"chat_id":"c1","editor_delivery":"applied","operation_id":"op","status":"committed","voice_id":"v1"})", 1},
      {"a voice status without a chat",
       R"({"editor_delivery":"applied","operation_id":"op","status":"accepted","voice_id":"v1"})", 2},
      {"a chat revision given as null", R"({"chat_id":"c1","editor_delivery":"applied","operation_id":"op",)"
                                        R"("revision":null,"status":"committed"})",
       1},
      {"a chat revision given as a number", R"({"chat_id":"c1","editor_delivery":"applied","operation_id":"op",)"
                                            R"("revision":5,"status":"committed"})",
       none},
      {"a recovery discard status", "{" + recovery + "}", 4},
      {"a recovery discard status with a further key", "{" + recovery + R"(,"note":"n"})", none},
      {"a recovery discard status with affected ids is a memo write receipt",
       "{" + recovery + R"(,"affected_ids":[]})", 18},
      {"a recovery discard result without its delivery",
       R"({"memo_id":"m1","operation_id":"op","recovery_id":"rc1","status":"discarded"})", none},
      {"a delivery of null", "{" + job + R"(,"editor_delivery":null})", none},
      {"a delivery that is no state", "{" + job + R"(,"editor_delivery":"delivered"})", none},
      {"a job status with a key no record names", "{" + job + R"(,"editor_delivery":"applied","queued_at":"t"})",
       11},
      {"a drawing status, which also carries a memo write's keys",
       R"({"affected_ids":["m1"],"attachment":)" + kAttachment +
           R"(,"editor_delivery":"applied","operation_id":"op","status":"committed"})",
       7},
      {"a conflict status with the partly applied state in its one-key form",
       R"({"affected_ids":[],"deferred_conflict_ids":[],"editor_delivery":"applied","operation_id":"op",)"
       R"("provider_write_state":{"pending":null},"resolved_conflict_ids":[],"resources":[],)"
       R"("status":{"partially_applied":{}},"unresolved_conflict_ids":["k1"]})",
       3},
      {"a conflict status with a further key",
       R"({"affected_ids":[],"deferred_conflict_ids":[],"editor_delivery":"applied","memo_id":"m1",)"
       R"("operation_id":"op","provider_write_state":"pending","resolved_conflict_ids":[],"resources":[],)"
       R"("status":{"partially_applied":{}},"unresolved_conflict_ids":[]})",
       none},
      {"a conflict status as an array",
       R"(["op","committed",[],[],[],[],[],[],"verified",null,"applied"])", none},
      {"a shared-folder status with a further key",
       R"({"completed_folder_ids":[],"editor_delivery":"applied","generation":null,"memo_ids":[],"memos":[],)"
       R"("move_id":null,"operation_id":"op","pending_folder_ids":[],"placement_revision":"p","routing_revision":1,)"
       R"("state":"done","status":"committed"})",
       none},
      {"a shared-folder status without a move under way",
       R"({"completed_folder_ids":[],"editor_delivery":"applied","generation":null,"memo_ids":[],"memos":[],)"
       R"("move_id":null,"operation_id":"op","pending_folder_ids":[],"placement_revision":"p","routing_revision":1,)"
       R"("state":"done"})",
       0},
      {"a view status as an array",
       R"(["op","applied_to_view",{"label":"All","revision":"v1","scope_id":"s1","screen":"memos","view_id":"w1"}])", 8},
      {"a list-selection status as an array",
       R"(["op","applied",{"header_memo_count":0,"label":"All","memo_count":2,"revision":"l1","row_count":2,)"
       R"("scope_id":"s1","selected_count":1,"selected_row_count":1,"view_id":"w1"}])",
       9},
      {"an editor status as an array",
       R"(["editor:1","saved","e1","d2","b1","b1",false,false,null,null,"applied"])", 19},
      {"a view status with a delivery",
       R"({"editor_delivery":"applied","operation_id":"op","scope":{"label":"All","revision":"v1","scope_id":"s1",)"
       R"("screen":"memos","view_id":"w1"},"status":"applied_to_view"})",
       none},
      {"a text", R"("applied")", none},
      {"a number", "5", none},
      {"a boolean", "true", none},
      {"null", "null", none},
      {"an empty object", "{}", none},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(member_reading(c.input), c.member);
  }
}

// The members that read the value themselves keep what they name and drop the rest.
TEST(OperationStatusResponse, OpenMembersDropWhatTheyDoNotName) {
  const auto chat = json::decode_value<OperationStatusResponse>(parse_case(
      R"({"chat_id":"c1","editor_delivery":"pending","note":1,"operation_id":"op","status":"committed","voice_id":"v"})"));
  ASSERT_TRUE(chat.has_value());
  const AssistantOperationStatusResult expected{{"op", "committed", "c1", std::nullopt}, EditorDeliveryStatus::Pending};
  EXPECT_EQ(std::get<AssistantOperationStatusResult>(*chat), expected);
  EXPECT_EQ(json::to_text(*chat),
            R"({"operation_id":"op","status":"committed","chat_id":"c1","revision":null,"editor_delivery":"pending"})");

  const auto recovery = json::decode_value<OperationStatusResponse>(parse_case(
      R"({"editor_delivery":"unknown_after_restart","memo_id":"m","operation_id":"op","recovery_id":"r","status":"s"})"));
  ASSERT_TRUE(recovery.has_value());
  const RecoveryDiscardOperationStatusResult discarded{{"op", "s", "m", "r"}, EditorDeliveryStatus::UnknownAfterRestart};
  EXPECT_EQ(std::get<RecoveryDiscardOperationStatusResult>(*recovery), discarded);
}

}  // namespace
}  // namespace quillet::application_api_types
