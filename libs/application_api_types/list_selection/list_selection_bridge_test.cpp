#include "application_api_types/list_selection/list_selection_bridge.h"

#include <gtest/gtest.h>

#include "application_api_types/core_types/refusal_table.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

constexpr const char* kListScope =
    R"({"scope_id":"s","view_id":"v","label":"Inbox","revision":"r","memo_count":4,"header_memo_count":4,)"
    R"("selected_count":1,"row_count":5,"selected_row_count":1})";

std::string list_ack(const std::string& ok) {
  return R"({"requestId":"q","viewId":"v","outcome":{"Ok":)" + ok + "}}";
}

TEST(ListSelectionBridgeReplies, EachVariantReadsAndWritesBack) {
  const std::string row = R"({"row_id":"r1","memo_id":"m1","selected":true,"origin":null,"notification_id":null})";
  const std::string raw_page = std::string(R"({"scope":)") + kListScope + R"(,"items":[)" + row + R"(],"next_offset":2})";
  const std::string choices = std::string(R"({"scope":)") + kListScope +
                              R"(,"folder_origin":null,"choice_count":1,"items":[{"choice_id":"c","kind":"category",)"
                              R"("name_preview":"Work","name_complete":true,"memo_count":2,"checked":false}],)"
                              R"("next_offset":null})";
  const std::string result = std::string(R"({"operation_id":"o","status":"applied","scope":)") + kListScope + "}";
  test_support::expect_canonical_texts<ListSelectionBridgeAcknowledgement>({
      {list_ack(R"({"kind":"get","page":)" + raw_page + "}"), list_ack(R"({"kind":"get","page":)" + raw_page + "}")},
      // Absent optional members read as none; a row in array form.
      {list_ack(std::string(R"({"page":{"scope":)") + kListScope +
                R"(,"items":[{"row_id":"r1","memo_id":"m1","selected":true},["r2","m2",false,"inbox","n2"]]},)"
                R"("kind":"get"})"),
       list_ack(std::string(R"({"kind":"get","page":{"scope":)") + kListScope + R"(,"items":[)" + row +
                R"(,{"row_id":"r2","memo_id":"m2","selected":false,"origin":"inbox","notification_id":"n2"}],)"
                R"("next_offset":null}})")},
      {list_ack(R"({"kind":"choices","page":)" + choices + "}"),
       list_ack(R"({"kind":"choices","page":)" + choices + "}")},
      {list_ack(R"(["update",)" + result + "]"), list_ack(R"({"kind":"update","result":)" + result + "}")},
      {list_ack(std::string(R"({"kind":"update","result":{"operation_id":"o","status":{"applied":{}},"scope":)") +
                kListScope + "}}"),
       list_ack(R"({"kind":"update","result":)" + result + "}")},
  });
}

TEST(ListSelectionBridgeReplies, Refusals) {
  const std::string page_head = std::string(R"({"kind":"get","page":{"scope":)") + kListScope + R"(,"items":[)";
  test_support::expect_refusals<ListSelectionBridgeAcknowledgement>({
      {list_ack(R"({"kind":"Get","page":null})"), "unknown variant `Get`, expected one of `get`, `choices`, `update`",
       "outcome.Ok.kind"},
      {R"({"requestId":"q","viewId":"v","outcome":{"ok":null}})", "unknown variant `ok`, expected `Ok` or `Err`",
       "outcome"},
      {R"({"requestId":"q","viewId":"v","outcome":{"Err":{"code":"NOT_FOUND","message":"m","retryable":false}}})",
       "missing field `details`", "outcome.Err"},
      {list_ack(page_head + R"({"row_id":"r","memo_id":"m","selected":true,"title":"t"}]}})"),
       "unknown field `title`, expected one of `row_id`, `memo_id`, `selected`, `origin`, `notification_id`",
       "outcome.Ok"},
      {list_ack(page_head + R"({"row_id":"r","memo_id":"m","selected":1}]}})"),
       "invalid type: integer `1`, expected a boolean", "outcome.Ok"},
      {list_ack(page_head + R"(["r","m",true,null]]}})"),
       "invalid length 4, expected struct ListSelectionRawRow with 5 elements", "outcome.Ok"},
      // In array form a trailing optional member is given as null, never left out.
      {list_ack(std::string(R"(["get",[)") + kListScope + R"(,[]]])"),
       "invalid length 2, expected struct ListSelectionRawPage with 3 elements", "outcome.Ok"},
      {list_ack(std::string(R"({"kind":"update","result":{"operation_id":"o","status":"applied",)") +
                R"("scope":{"scope_id":"s","view_id":"v","label":"l","revision":"r","memo_count":-1}}})"),
       "invalid value: integer `-1`, expected usize", "outcome.Ok"},
      {list_ack(std::string(R"({"kind":"update","result":{"operation_id":"o","status":"applied",)") +
                R"("scope":{"scope_id":"s","view_id":"v","label":"l","revision":"r","memo_count":2.5}}})"),
       "invalid type: floating point `2.5`, expected usize", "outcome.Ok"},
      {list_ack(std::string(R"({"kind":"choices","page":{"scope":)") + kListScope +
                R"(,"choice_count":1,"items":[{"choice_id":"c","kind":"tag","name_preview":"n","name_complete":true,)"
                R"("memo_count":1,"checked":"true"}]}})"),
       "invalid type: string \"true\", expected a boolean", "outcome.Ok"},
      {list_ack(R"(["get"])"), "invalid length 0, expected struct variant ListSelectionBridgeResult::Get with 1 element",
       "outcome.Ok"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
