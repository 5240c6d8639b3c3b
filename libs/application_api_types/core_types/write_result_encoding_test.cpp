// What the encoders of write results and memo reads put into a JSON value: which keys are always written, which
// as null, which are left out, and in what order a value prints them.
#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/shared_folders/shared_folder_placement.h"
#include "application_api_types/shared_folders/shared_memo_placement.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::decode_case;

// Decodes `input` as T and gives the compact text of the JSON value it encodes to.
template <class T>
std::string encoded_value_text(const std::string& input) {
  return json::write_compact(json::to_value(decode_case<T>(input)));
}

TEST(WriteResultEncoding, ValuesOfWriteResults) {
  const struct {
    const char* name;
    std::string encoded;
    const char* expected;
  } cases[] = {
      {"a result without memo, warnings or resources",
       encoded_value_text<MutationResult>(R"({"operation_id":"o","affected_ids":[],"status":"committed"})"),
       R"({"affected_ids":[],"memo":null,"operation_id":"o","resources":[],"status":"committed","warnings":[]})"},
      {"a missing destination",
       encoded_value_text<MutationWarning>(R"({"code":"DESTINATION_MISSING","folder_id":"f1"})"),
       R"({"code":"DESTINATION_MISSING","folder_id":"f1"})"},
      {"a saved memo without expiry",
       encoded_value_text<MutationMemo>(R"(["m","r","t","manual","saved",null,[true,false,true,false]])"),
       R"({"capabilities":{"can_create_agent_plan":true,"can_create_reminder":false,"can_edit":true,)"
       R"("can_select_text_layer":false},"expires_at":null,"lifecycle":"saved","memo_id":"m","revision":"r",)"
       R"("source":"manual","title":"t"})"},
      {"a draft", encoded_value_text<Lifecycle>(R"("draft")"), R"("draft")"},
      {"a placement without origin",
       encoded_value_text<SharedMemoPlacement>(R"(["m1",[],[],null])"),
       R"({"effective_folder_ids":[],"explicit_folder_ids":[],"memo_id":"m1","origin_id":null})"},
      {"a placement result without a move",
       encoded_value_text<SharedFolderPlacementResult>(
           R"({"operation_id":"o","memo_ids":["m1"],"move_id":null,"generation":null,"state":"done",)"
           R"("routing_revision":0,"placement_revision":"p","memos":[],"completed_folder_ids":["f1"],)"
           R"("pending_folder_ids":[]})"),
       R"({"completed_folder_ids":["f1"],"generation":null,"memo_ids":["m1"],"memos":[],"move_id":null,)"
       R"("operation_id":"o","pending_folder_ids":[],"placement_revision":"p","routing_revision":0,"state":"done"})"},
      {"a queue control result",
       encoded_value_text<QueueControlResult>(R"({"task_id":"t","status":"accepted","operation_id":"o"})"),
       R"({"operation_id":"o","status":"accepted","task_id":"t"})"},
      {"a release", encoded_value_text<ExportReleaseResult>(R"({"released":true})"), R"({"released":true})"},
      {"no release", encoded_value_text<ExportReleaseResult>(R"({"released":false})"), R"({"released":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.encoded, c.expected);
  }
  test_support::expect_refusals<ExportReleaseResult>({{"{}", "missing field `released`", "."}});
}

TEST(WriteResultEncoding, MemoReadsLeaveOutOnlyPlacementAndReadCall) {
  const std::string bare =
      R"({"memo_id":"m","revision":"r","title":"t","source":"manual","lifecycle":"draft","created_at":"c",)"
      R"("pinned":false,"tag_ids":[],"category_ids":[],"capabilities":[true,true,true,true]})";
  const json::Json without = json::to_value(decode_case<MemoSnapshot>(bare));
  EXPECT_EQ(without.size(), 13u);
  EXPECT_TRUE(without.at("expires_at").is_null());
  EXPECT_FALSE(without.contains("shared_folder_placement"));
  EXPECT_FALSE(without.contains("read_document"));

  std::string full = bare;
  full.insert(full.size() - 1, R"(,"shared_folder_placement":["m",["f"],["f"],"local"],)"
                               R"("read_document":["documents.read","documents_read",["m","processed"]])");
  const json::Json with = json::to_value(decode_case<MemoSnapshot>(full));
  EXPECT_EQ(with.size(), 15u);
  EXPECT_EQ(json::write_compact(with.at("read_document")),
            R"({"arguments":{"memo_id":"m","text_layer":"processed"},"operation":"documents.read",)"
            R"("tool_name":"documents_read"})");

  EXPECT_EQ(encoded_value_text<MemoPage>(R"({"items":[]})"), R"({"items":[],"next_cursor":null})");
}

}  // namespace
}  // namespace quillet::application_api_types
