// The compact text of write results and editor targets as the entry writers append them.
#include "application_api_types/core_types/result_writers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

MutationMemo draft_memo(std::string title) {
  return MutationMemo{"m", "r2", std::move(title), "manual", Lifecycle::Draft, std::nullopt,
                      ObjectCapabilities{true, false, true, false}};
}

std::string stand_alone(const MutationResult& result) {
  json::TextWriter w;
  write_mutation_result(w, result);
  return w.take();
}

TEST(ResultWriters, MutationResultStandAlone) {
  struct Row {
    const char* name;
    MutationResult result;
    std::string text;
  };
  MutationMemo saved = draft_memo("t");
  saved.lifecycle = Lifecycle::Saved;
  saved.expires_at = "2026-01-01T00:00:00Z";
  const std::vector<Row> rows = {
      {"nothing to report", MutationResult{"o", {}, std::nullopt, "committed", {}, {}},
       R"({"operation_id":"o","affected_ids":[],"memo":null,"status":"committed","warnings":[],"resources":[]})"},
      {"draft without expiry", MutationResult{"o", {"m"}, draft_memo("t"), "applied", {}, {}},
       R"({"operation_id":"o","affected_ids":["m"],"memo":{"memo_id":"m","revision":"r2","title":"t",)"
       R"("source":"manual","lifecycle":"draft","expires_at":null,"capabilities":{"can_edit":true,)"
       R"("can_create_reminder":false,"can_create_agent_plan":true,"can_select_text_layer":false}},)"
       R"("status":"applied","warnings":[],"resources":[]})"},
      {"saved memo with expiry", MutationResult{"o", {}, saved, "s", {}, {}},
       R"({"operation_id":"o","affected_ids":[],"memo":{"memo_id":"m","revision":"r2","title":"t",)"
       R"("source":"manual","lifecycle":"saved","expires_at":"2026-01-01T00:00:00Z","capabilities":{"can_edit":true,)"
       R"("can_create_reminder":false,"can_create_agent_plan":true,"can_select_text_layer":false}},)"
       R"("status":"s","warnings":[],"resources":[]})"},
      {"two missing folders and resources",
       MutationResult{"o", {"a", "b"}, std::nullopt, "partial",
                      {DestinationMissingWarning{"f1"}, DestinationMissingWarning{"f2"}},
                      {ResourceVersion{"a", "deleted", "memo"}, ResourceVersion{"b", "7", "folder"}}},
       R"({"operation_id":"o","affected_ids":["a","b"],"memo":null,"status":"partial",)"
       R"("warnings":[{"code":"DESTINATION_MISSING","folder_id":"f1"},{"code":"DESTINATION_MISSING","folder_id":"f2"}],)"
       R"("resources":[{"resource_id":"a","revision":"deleted","kind":"memo"},)"
       R"({"resource_id":"b","revision":"7","kind":"folder"}]})"},
      // A quotation mark, a tab, the byte 0x01 and U+007F; Cyrillic stays raw UTF-8.
      {"escaped title", MutationResult{"o", {}, draft_memo("a\"b\tc\x01\x7f \xd0\x96"), "s", {}, {}},
       "{\"operation_id\":\"o\",\"affected_ids\":[],\"memo\":{\"memo_id\":\"m\",\"revision\":\"r2\",\"title\":"
       "\"a\\\"b\\tc\\u0001\x7f \xd0\x96\",\"source\":\"manual\",\"lifecycle\":\"draft\",\"expires_at\":null,"
       "\"capabilities\":{\"can_edit\":true,\"can_create_reminder\":false,\"can_create_agent_plan\":true,"
       "\"can_select_text_layer\":false}},\"status\":\"s\",\"warnings\":[],\"resources\":[]}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(stand_alone(row.result), row.text);
    // The form the codec writes and the readers accept.
    EXPECT_EQ(json::to_text(row.result), row.text);
  }
}

TEST(ResultWriters, EntriesJoinTheEnclosingObject) {
  const MutationResult result{"o", {"m"}, std::nullopt, "s", {}, {ResourceVersion{"m", "r", "memo"}}};
  json::TextWriter w;
  w.begin_object();
  w.key("own");
  w.number(std::uint64_t{1});
  write_mutation_result_entries(w, result);
  write_resource_versions_field(w, "affected_resources", {});
  write_json_text_layer_field(w, "text_layer", TextLayer::Processed);
  w.end_object();
  const std::string standalone = stand_alone(result);
  EXPECT_EQ(w.text(), R"({"own":1,)" + standalone.substr(1, standalone.size() - 2) +
                          R"(,"affected_resources":[],"text_layer":"processed"})");

  json::TextWriter first;
  first.begin_object();
  write_object_capabilities_field(first, ObjectCapabilities{false, false, false, true});
  first.end_object();
  EXPECT_EQ(first.text(),
            R"({"capabilities":{"can_edit":false,"can_create_reminder":false,"can_create_agent_plan":false,)"
            R"("can_select_text_layer":true}})");
}

TEST(ResultWriters, EditorTargets) {
  const EditorMutationTarget target{"m", TextLayer::Processed, "s", "d1", "r1"};
  const std::string target_text =
      R"({"memo_id":"m","text_layer":"processed","editor_session_id":"s","expected_draft_revision":"d1",)"
      R"("expected_revision":"r1"})";
  struct Row {
    const char* name;
    std::string written;
    std::string text;
  };
  auto field_after = [&](bool other_entry) {
    json::TextWriter w;
    w.begin_object();
    if (other_entry) {
      w.key("requestId");
      w.string("q");
    }
    write_editor_target_field(w, target);
    w.end_object();
    return w.take();
  };
  auto selection = [](const EditorSelectionTarget& s) {
    json::TextWriter w;
    write_editor_selection_target(w, s);
    return w.take();
  };
  const std::vector<Row> rows = {
      {"first entry", field_after(false), R"({"target":)" + target_text + "}"},
      {"after an entry", field_after(true), R"({"requestId":"q","target":)" + target_text + "}"},
      {"selection with empty revision", selection(EditorSelectionTarget{target, ""}),
       R"({"target":)" + target_text + R"(,"expected_selection_revision":""})"},
      {"empty strings stay strings", selection(EditorSelectionTarget{EditorMutationTarget{}, "v"}),
       R"({"target":{"memo_id":"","text_layer":"source","editor_session_id":"","expected_draft_revision":"",)"
       R"("expected_revision":""},"expected_selection_revision":"v"})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.written, row.text);
  }
}

}  // namespace
}  // namespace quillet::application_api_types
