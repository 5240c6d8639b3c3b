#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/list_selection/requests/list_selection_action.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

// Written with the tag first and then the kind's members in declaration order.
TEST(ListSelectionActionCodec, ReadsEveryFormToOneAction) {
  test_support::expect_canonical_texts<ListSelectionAction>({
      {R"(["metadata","c1",true])", R"({"kind":"metadata","choice_id":"c1","checked":true})"},
      {R"({"checked":true,"choice_id":"c1","kind":"metadata"})",
       R"({"kind":"metadata","choice_id":"c1","checked":true})"},
      {R"(["occurrence","o1",false])", R"({"kind":"occurrence","origin":"o1","checked":false})"},
      {R"({"kind":"memos","memo_ids":["m1","m1"],"checked":false})",
       R"({"kind":"memos","memo_ids":["m1","m1"],"checked":false})"},
      {R"(["all",true])", R"({"kind":"all","checked":true})"},
      {R"({"kind":"clear","row_ids":7})", R"({"kind":"clear"})"},
  });
}

TEST(ListSelectionActionCodec, RefusesTagsAndMembers) {
  test_support::expect_refusals<ListSelectionAction>({
      {R"(["metadata","c1"])",
       "invalid length 1, expected struct variant ListSelectionAction::Metadata with 2 elements", "."},
      {R"(["all"])", "invalid length 0, expected struct variant ListSelectionAction::All with 1 element", "."},
      {R"(["occurrence"])",
       "invalid length 0, expected struct variant ListSelectionAction::Occurrence with 2 elements", "."},
      {R"({"kind":"rows"})", "missing field `row_ids`", "."},
      {R"({"kind":"memos","memo_ids":["m1"],"checked":null})", "invalid type: null, expected a boolean", "."},
      {R"({"kind":"occurrence","origin":null,"checked":true})", "invalid type: null, expected a string", "."},
      // Of several unknown keys the lowest in byte order is named.
      {R"({"kind":"all","checked":true,"zeta":1,"beta":2})", "unknown field `beta`, expected `checked`", "."},
      {R"({"kind":"Rows","row_ids":[],"checked":true})",
       "unknown variant `Rows`, expected one of `rows`, `memos`, `occurrence`, `all`, `metadata`, `clear`", "kind"},
      {"null", "invalid type: null, expected internally tagged enum ListSelectionAction", "."},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
