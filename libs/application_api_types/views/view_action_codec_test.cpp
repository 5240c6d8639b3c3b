#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/views/view_actions.h"
#include "application_api_types/views/view_options.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

constexpr const char* kAllViewActionKinds =
    "expected one of `document_search_mode`, `document_search_step`, `document_search_pick`, "
    "`document_search_results`, `activity`, `document_sidebar`, `document_panel`, `text_layer`, `menu`, "
    "`history_match`, `attachment_selection`, `inbox_period`, `inbox_date`, `search`, `labels`, "
    "`shared_folder_scope`, `date_filter`, `period`, `shift_period`, `completion`, `reset`, `sort`, `direction`, "
    "`schedule_kind`, `pin_folder`, `section_order`, `expand`, `reveal`";

// Actions read from a JSON value, written back as objects with the tag first: optional values hold nothing when
// absent or null, the array form fills every position, and nothing beyond the value kinds is checked.
TEST(ViewActionCodec, ReadsBodiesInEveryForm) {
  test_support::expect_canonical_texts<ViewAction>({
      {R"(["sort","name"])", R"({"kind":"sort","sort":"name"})"},
      {R"({"kind":"search","query":""})", R"({"kind":"search","query":""})"},
      {R"(["inbox_date",null])", R"({"kind":"inbox_date","date":null})"},
      {R"({"kind":"schedule_kind","schedule_kind":"agent"})", R"({"kind":"schedule_kind","schedule_kind":"agent"})"},
      {R"({"kind":"labels","tag_ids":[],"category_ids":["c1","c1"]})",
       R"({"kind":"labels","tag_ids":[],"category_ids":["c1","c1"]})"},
      {R"({"kind":"document_search_pick","index":18446744073709551615})",
       R"({"kind":"document_search_pick","index":18446744073709551615})"},
      {R"({"kind":"direction","direction":{"desc":{}}})", R"({"kind":"direction","direction":"desc"})"},
      {R"(["period",["week","2024-05-06","2024-05-06","2024-05-12"]])",
       R"({"kind":"period","period":{"mode":"week","anchor":"2024-05-06","custom_start":"2024-05-06",)"
       R"("custom_end":"2024-05-12"}})"},
      {R"({"kind":"period","period":{"mode":"day","anchor":"no date","custom_start":"","custom_end":""}})",
       R"({"kind":"period","period":{"mode":"day","anchor":"no date","custom_start":"","custom_end":""}})"},
      // Bodies holding folder items and a shared-folder scope.
      {R"(["reveal",["memo","m1"]])", R"({"kind":"reveal","item":{"kind":"memo","memo_id":"m1"}})"},
      {R"(["section_order","unfiled",[{"kind":"folder","folder_id":"f1"},["memo","m1"]]])",
       R"({"kind":"section_order","section":"unfiled","items":[{"kind":"folder","folder_id":"f1"},)"
       R"({"kind":"memo","memo_id":"m1"}]})"},
      {R"({"kind":"shared_folder_scope","scope":{"kind":2,"folder_ids":["a"]}})",
       R"({"kind":"shared_folder_scope","scope":{"kind":"folders","folder_ids":["a"]}})"},
      {R"({"kind":"shared_folder_scope","scope":["folders",["a","b"]]})",
       R"({"kind":"shared_folder_scope","scope":{"kind":"folders","folder_ids":["a","b"]}})"},
      {R"({"kind":"shared_folder_scope","scope":{"kind":"folders","folder_ids":["","",""]}})",
       R"({"kind":"shared_folder_scope","scope":{"kind":"folders","folder_ids":["","",""]}})"},
  });
}

TEST(ViewActionCodec, RefusesTagsAndBodies) {
  test_support::expect_refusals<ViewAction>({
      {R"({"kind":"Sort","sort":"name"})", std::string("unknown variant `Sort`, ") + kAllViewActionKinds, "kind"},
      {R"({"kind":"nope","query":5})", std::string("unknown variant `nope`, ") + kAllViewActionKinds, "kind"},
      {R"({"kind":21,"sort":"name"})", "invalid type: integer `21`, expected variant identifier", "kind"},
      {"null", "invalid type: null, expected internally tagged enum ViewAction", "."},
      {R"({"kind":"search"})", "missing field `query`", "."},
      {R"({"kind":"search","query":"a","limit":5})", "unknown field `limit`, expected `query`", "."},
      {R"(["inbox_date"])", "invalid length 0, expected struct variant ViewAction::InboxDate with 1 element", "."},
      {R"({"kind":"document_search_pick","index":1.0})", "invalid type: floating point `1.0`, expected usize", "."},
      {R"({"kind":"document_search_pick","index":"1"})", "invalid type: string \"1\", expected usize", "."},
      {R"({"kind":"menu","open":1})", "invalid type: integer `1`, expected a boolean", "."},
      {R"({"kind":"menu","open":null})", "invalid type: null, expected a boolean", "."},
      {R"({"kind":"labels","tag_ids":"t","category_ids":[]})", "invalid type: string \"t\", expected a sequence",
       "."},
      {R"({"kind":"labels","tag_ids":[1],"category_ids":[]})", "invalid type: integer `1`, expected a string", "."},
      {R"({"kind":"labels","tag_ids":[]})", "missing field `category_ids`", "."},
      {R"({"kind":"labels","category_ids":7,"aaa":1})", "unknown field `aaa`, expected `tag_ids` or `category_ids`",
       "."},
      {R"(["pin_folder","f1"])", "invalid length 1, expected struct variant ViewAction::PinFolder with 2 elements",
       "."},
      {R"(["pin_folder","f1",true,false])", "invalid length 3, expected 2 elements in sequence", "."},
      {R"({"kind":"pin_folder","folder_id":"f1","pinned":true,"zone":null})",
       "unknown field `zone`, expected `folder_id` or `pinned`", "."},
      {R"({"kind":"sort","sort":"name","direction":"asc"})", "unknown field `direction`, expected `sort`", "."},
      {R"({"kind":"direction","direction":{"desc":[]}})", "invalid type: sequence, expected unit", "."},
      {R"({"kind":"direction","direction":{"up":5}})", "unknown variant `up`, expected `asc` or `desc`", "."},
      {R"({"kind":"text_layer","text_layer":"Source"})", "unknown variant `Source`, expected `source` or `processed`",
       "."},
      {R"({"kind":"period","period":{"mode":"day","anchor":"2024-05-01"}})", "missing field `custom_start`", "."},
      {R"({"kind":"period","period":{"mode":"quarter","anchor":"","custom_start":"","custom_end":""}})",
       "unknown variant `quarter`, expected one of `day`, `week`, `month`, `custom`, `year`", "."},
      {R"({"kind":"period","period":"day"})", "invalid type: string \"day\", expected struct ViewPeriod", "."},
      {R"({"kind":"period","period":["week"]})", "invalid length 1, expected struct ViewPeriod with 4 elements", "."},
      {R"({"kind":"period","period":["week","a","b","c","d"]})", "invalid length 5, expected 4 elements in sequence",
       "."},
      // Folder items and shared-folder scopes inside an action body.
      {R"({"kind":"section_order","section":"pinned","items":{}})", "invalid type: map, expected a sequence", "."},
      {R"({"kind":"section_order","section":"pinned","items":[{"kind":"memo","memo_id":"m1"},{"kind":"note"}]})",
       "unknown variant `note`, expected `memo` or `folder`", "."},
      {R"({"kind":"reveal","item":"f1"})", "invalid type: string \"f1\", expected internally tagged enum FolderItem",
       "."},
      {R"({"kind":"reveal","item":{"kind":"folder","folder_id":"f1"},"items":[]})",
       "unknown field `items`, expected `item`", "."},
      {R"({"kind":"shared_folder_scope","scope":{"kind":"all"},"folder_ids":[]})",
       "unknown field `folder_ids`, expected `scope`", "."},
      {R"({"kind":"shared_folder_scope","scope":{"kind":3}})",
       "invalid value: integer `3`, expected variant index 0 <= i < 3", "."},
      {R"({"kind":"shared_folder_scope","scope":["folders"]})",
       "invalid length 0, expected struct variant SharedFolderScope::Folders with 1 element", "."},
      {R"({"kind":"shared_folder_scope","scope":["all",1]})", "invalid length 1, expected 0 elements in sequence",
       "."},
      {R"({"kind":"shared_folder_scope","scope":"all"})",
       "invalid type: string \"all\", expected internally tagged enum SharedFolderScope", "."},
  });
  test_support::expect_refusals<ViewUpdateRequest>({
      {R"({"scope_id":"s","expected_revision":"r","action":{"kind":"reset"},"idempotency_key":"k","limit":5})",
       "unknown field `limit`, expected one of `scope_id`, `expected_revision`, `action`, `idempotency_key`",
       "limit"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
