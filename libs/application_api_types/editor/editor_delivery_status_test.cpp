#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_api_types/capture/capture_contracts.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/editor/editor_target.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::expect_content_refusals;
using test_support::expect_refusals;
using test_support::expect_value_and_content_refusals;
using test_support::parse_case;

template <class E>
void expect_every_value_round_trips(const std::vector<std::pair<E, std::string>>& values) {
  for (const auto& [value, name] : values) {
    SCOPED_TRACE(name);
    EXPECT_EQ(json::to_value(value), name);
    EXPECT_EQ(json::decode_value<E>(json::Json(name)).value(), value);
    EXPECT_EQ(json::decode_content<E>(json::Json{{name, nullptr}}).value(), value);
  }
}

TEST(EditorDeliveryStatus, EveryValueReadsBackByItsName) {
  expect_every_value_round_trips<EditorDeliveryStatus>({
      {EditorDeliveryStatus::Pending, "pending"},
      {EditorDeliveryStatus::Applied, "applied"},
      {EditorDeliveryStatus::EditorConflictPreserved, "editor_conflict_preserved"},
      {EditorDeliveryStatus::NoOpenEditor, "no_open_editor"},
      {EditorDeliveryStatus::Unavailable, "unavailable"},
      {EditorDeliveryStatus::UnknownAfterRestart, "unknown_after_restart"},
  });
  expect_every_value_round_trips<CaptureAction>({
      {CaptureAction::Start, "start"}, {CaptureAction::Stop, "stop"}, {CaptureAction::Configure, "configure"}});
}

TEST(EditorDeliveryStatus, RefusesWhatNamesNoValue) {
  const std::string values = "expected one of `pending`, `applied`, `editor_conflict_preserved`, `no_open_editor`, "
                             "`unavailable`, `unknown_after_restart`";
  // Unlike the capture action, a delivery status takes only null as the unit value of its object form.
  expect_value_and_content_refusals<EditorDeliveryStatus>({
      {R"({"applied":{}})", "invalid type: map, expected unit", "applied"},
      {R"("Applied")", "unknown variant `Applied`, " + values, "."},
      {R"({"Applied":1})", "unknown variant `Applied`, " + values, "."},
      {"{}", "invalid value: map, expected map with a single key", "."},
      {R"({"pending":null,"applied":null})", "invalid value: map, expected map with a single key", "."},
      {"0", "invalid type: integer `0`, expected string or map", "."},
      {"null", "invalid type: null, expected string or map", "."},
  });
  expect_value_and_content_refusals<CaptureAction>({
      {"0", "invalid type: integer `0`, expected string or map", "."},
      {R"("Stop")", "unknown variant `Stop`, expected one of `start`, `stop`, `configure`", "."},
  });
  expect_refusals<CaptureAction>({{R"({"stop":{}})", "invalid type: map, expected unit", "stop"}});
  EXPECT_EQ(json::decode_content<CaptureAction>(parse_case(R"({"stop":{}})")).value(), CaptureAction::Stop);
}

// An editor's own result holds the status as an optional value: null there is none.
TEST(EditorDeliveryStatus, IsOptionalOnlyInTheEditorResult) {
  EditorOperationResult editor;
  editor.operation_id = "editor:1";
  json::Json written = json::to_value(editor);
  EXPECT_EQ(written["editor_delivery"], nullptr);
  EXPECT_EQ(json::decode_value<EditorOperationResult>(written).value().editor_delivery, std::nullopt);
}

}  // namespace
}  // namespace quillet::application_api_types
