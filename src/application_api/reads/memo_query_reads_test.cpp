#include "application_api/reads/memo_query_reads.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api/reads/read_dispatch.h"
#include "application_api/reads/read_test_support.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "documents/store/store_tables.h"
#include "memo_search/search_test_fixture.h"

namespace quillet::application_api::reads {
namespace {

using nlohmann::json;
using core::ErrorCode;
using memo_search::search_fixture::MemoSpec;

class MemoQueryReads : public memo_search::search_fixture::SearchDatabase {
 protected:
  void SetUp() override {
    SearchDatabase::SetUp();
    ASSERT_TRUE(with_db([](core::Connection& c) { return documents::ensure_document_store_tables(c); }));
    memo({.id = "m-old", .created_at = "2024-01-01T08:00:00Z", .content = "budget for q3", .title = "Old"});
    memo({.id = "m-b", .created_at = "2024-03-01T08:00:00Z", .content = "travel plans", .title = "B",
          .pinned = true, .source_type = "voice"});
    memo({.id = "m-a", .created_at = "2024-03-01T08:00:00Z", .content = "travel budget", .title = "A"});
    memo({.id = "m-new", .created_at = "2024-05-01T08:00:00+02:00", .content = "groceries", .title = "New"});
    memo({.id = "draft-1", .created_at = "2024-06-01T08:00:00Z", .content = "draft", .title = "Draft", .fast = true});
    work_tag_ = tag("work");
    tag_memo("m-a", work_tag_);
    home_category_ = category("home");
    categorize("m-new", home_category_);
  }

  core::Result<json> call(std::string_view operation, const json& arguments) {
    const automation_access::ApiRequestContext context = test_support::client_context();
    return with_db([&](core::Connection& c) { return dispatch_read_operation(c, context, operation, arguments); });
  }

  json ok(std::string_view operation, const json& arguments) {
    auto result = call(operation, arguments);
    if (!result) {
      ADD_FAILURE() << operation << ": " << result.error().message();
      return nullptr;
    }
    return *result;
  }

  static std::vector<std::string> page_ids(const json& page) {
    std::vector<std::string> ids;
    for (const json& item : page["items"]) ids.push_back(item["memo_id"]);
    return ids;
  }

  std::int64_t work_tag_ = 0;
  std::int64_t home_category_ = 0;
};

TEST_F(MemoQueryReads, RefusalsOfTheListAndCountOperations) {
  const std::string list_cursor = ok("memos.list", {{"limit", 1}})["next_cursor"];
  // The same cursor with one member changed.
  auto altered_cursor = [&](const char* key, const char* value) {
    json cursor = json::parse(*core::base64url_decode(list_cursor));
    cursor[key] = value;
    return core::base64url_encode(cursor.dump());
  };
  using Case = test_support::RefusalCase;
  const std::string schema = "Arguments do not match the operation schema";
  const std::vector<Case> cases = {
      {"not an object", "memos.list", "x", ErrorCode::InvalidArgument, schema},
      {"unknown key", "memos.list", {{"limits", 1}}, ErrorCode::InvalidArgument, schema},
      {"unknown filter key", "memos.count", {{"filters", {{"colour", "red"}}}}, ErrorCode::InvalidArgument, schema},
      {"limit 0", "memos.list", {{"limit", 0}}, ErrorCode::InvalidArgument, "limit must be between 1 and 200"},
      {"limit 201", "memos.search", {{"limit", 201}}, ErrorCode::InvalidArgument, "limit must be between 1 and 200"},
      {"created bound not RFC 3339", "memos.list", {{"filters", {{"created_after", "2024-01-01"}}}},
       ErrorCode::InvalidArgument, "Created time bounds require RFC3339 instants"},
      {"created bounds reversed", "memos.count",
       {{"filters", {{"created_after", "2024-02-01T00:00:00Z"}, {"created_before", "2024-02-01T00:00:00Z"}}}},
       ErrorCode::InvalidArgument, "Created time bounds are empty or reversed"},
      {"one due bound", "memos.list", {{"filters", {{"due_from_day", "2024-01-01"}}}}, ErrorCode::InvalidArgument,
       "Supply both due calendar bounds"},
      {"due bound not a canonical day", "memos.list",
       {{"filters", {{"due_from_day", "2024-1-01"}, {"due_through_day", "2024-01-02"}}}}, ErrorCode::InvalidArgument,
       "Due bounds require YYYY-MM-DD calendar days"},
      {"due bounds reversed", "memos.list",
       {{"filters", {{"due_from_day", "2024-01-02"}, {"due_through_day", "2024-01-01"}}}}, ErrorCode::InvalidArgument,
       "Due calendar bounds are reversed"},
      {"unknown tag", "memos.list", {{"filters", {{"tag_ids", {"999"}}}}}, ErrorCode::NotFound, "Live label not found"},
      {"tag id that is no number", "memos.count", {{"filters", {{"tag_ids", {"work"}}}}}, ErrorCode::NotFound,
       "Live label not found"},
      {"unknown category", "memos.list", {{"filters", {{"category_ids", {"999"}}}}}, ErrorCode::NotFound,
       "Live label not found"},
      {"unknown folder", "memos.list", {{"filters", {{"parent_folder_id", "group_missing"}}}}, ErrorCode::NotFound,
       "Live folder not found; it may have been deleted. Use folders.list to choose a live folder. If unfinished work "
       "needs a new folder, read its parent with folders.get and create it with folders.create. Do not keep "
       "retrying the missing ID"},
      {"cursor of memos.list given to memos.search", "memos.search", {{"limit", 1}, {"cursor", list_cursor}},
       ErrorCode::InvalidArgument, "Cursor does not belong to this query"},
      {"cursor after a change of query", "memos.list", {{"limit", 1}, {"query", "travel"}, {"cursor", list_cursor}},
       ErrorCode::InvalidArgument, "Cursor does not belong to this query"},
      {"cursor after a change of filters", "memos.list",
       {{"limit", 1}, {"filters", {{"pinned", true}}}, {"cursor", list_cursor}}, ErrorCode::InvalidArgument,
       "Cursor does not belong to this query"},
      {"cursor that is no base64url", "memos.list", {{"cursor", "***"}}, ErrorCode::InvalidArgument,
       "Cursor does not belong to this query"},
      {"cursor naming a path as memo", "memos.list", {{"limit", 1}, {"cursor", altered_cursor("memo_id", "../m-a")}},
       ErrorCode::InvalidArgument, "Cursor does not belong to this query"},
      {"cursor with padding", "memos.list", {{"limit", 1}, {"cursor", list_cursor + "="}}, ErrorCode::InvalidArgument,
       "Cursor does not belong to this query"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ApiError e = test_support::api_refusal(call(c.operation, c.arguments));
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
    EXPECT_FALSE(e.retryable);
    if (c.message == schema) {
      EXPECT_TRUE(e.details.contains("argument_path"));
    }
  }
}

TEST_F(MemoQueryReads, ListsSavedMemosNewestFirstWithTheirSnapshots) {
  const json page = ok("memos.list", json::object());
  // Equal creation times by id; the draft is not listed; the +02:00 instant is compared as an instant.
  EXPECT_EQ(page_ids(page), (std::vector<std::string>{"m-new", "m-a", "m-b", "m-old"}));
  EXPECT_TRUE(page["next_cursor"].is_null());
  const json& a = page["items"][1];
  EXPECT_TRUE(a["revision"].get<std::string>().starts_with("doc:"));
  EXPECT_EQ(a["lifecycle"], "saved");
  EXPECT_EQ(a["title"], "A");
  EXPECT_EQ(a["source"], "manual");
  EXPECT_EQ(a["tag_ids"], json::array({std::to_string(work_tag_)}));
  EXPECT_EQ(a["parent_folder_id"], "group_root");
  EXPECT_EQ(a["capabilities"]["can_edit"], true);
  EXPECT_EQ(a["read_document"]["operation"], "documents.read");
  EXPECT_EQ(page["items"][2]["source"], "voice");
  EXPECT_EQ(page["items"][2]["pinned"], true);
}

TEST_F(MemoQueryReads, CursorsWalkTheWholeListWhateverThePageSize) {
  std::vector<std::string> walked;
  json page = ok("memos.list", {{"limit", 1}});
  for (int limit : {2, 1, 3}) {
    for (const std::string& id : page_ids(page)) walked.push_back(id);
    if (page["next_cursor"].is_null()) break;
    page = ok("memos.list", {{"limit", limit}, {"cursor", page["next_cursor"]}});
  }
  for (const std::string& id : page_ids(page))
    if (std::find(walked.begin(), walked.end(), id) == walked.end()) walked.push_back(id);
  EXPECT_EQ(walked, (std::vector<std::string>{"m-new", "m-a", "m-b", "m-old"}));

  // The memo that ended a page may be deleted before the next page is read.
  const json first = ok("memos.list", {{"limit", 2}});
  sql("DELETE FROM memos WHERE id = 'm-a'");
  const json second = ok("memos.list", {{"limit", 2}, {"cursor", first["next_cursor"]}});
  EXPECT_EQ(page_ids(second), (std::vector<std::string>{"m-b", "m-old"}));
  EXPECT_TRUE(second["next_cursor"].is_null());
}

// The cursor binds the page to the digest of [operation, query as sent, the twelve filters in declaration order,
// placement revision]; the text is URL-safe base64 without padding of {"filter","created_at","memo_id"}.
TEST_F(MemoQueryReads, CursorTextAndFingerprintBytes) {
  const std::string filters =
      R"({"created_after":null,"created_before":null,"tag_ids":[],"include_untagged":false,"category_ids":[],)"
      R"("parent_folder_id":null,"kind":null,"due_from_day":null,"due_through_day":null,"source":null,)"
      R"("pinned":null,"shared_folder_scope":{"kind":"all"}})";
  struct Case {
    std::string operation;
    json arguments;
    std::string material;
  };
  for (const Case& c : std::vector<Case>{
           {"memos.list", {{"limit", 1}}, R"(["memos.list",null,)" + filters + ",null]"},
           {"memos.search",
            {{"limit", 1}, {"query", " travel "}},
            R"(["memos.search"," travel ",)" + filters + ",null]"},
       }) {
    SCOPED_TRACE(c.operation);
    const json page = ok(c.operation, c.arguments);
    const std::string cursor = page["next_cursor"];
    EXPECT_EQ(cursor.find_first_of("=+/"), std::string::npos);
    const std::string last = page["items"].back()["memo_id"];
    const std::string created = page["items"].back()["created_at"];
    EXPECT_EQ(*core::base64url_decode(cursor), R"({"filter":")" + core::sha256_hex(c.material) + R"(","created_at":")" +
                                                   created + R"(","memo_id":")" + last + R"("})");
  }
}

TEST_F(MemoQueryReads, FiltersAndTextQueriesNarrowTheList) {
  plan("plan-1", "m-b", "reminder", "2024-06-10T09:00:00");
  struct Case {
    std::string name;
    json arguments;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"tag", {{"filters", {{"tag_ids", {std::to_string(work_tag_)}}}}}, {"m-a"}},
      {"untagged only", {{"filters", {{"include_untagged", true}}}}, {"m-new", "m-b", "m-old"}},
      {"category", {{"filters", {{"category_ids", {std::to_string(home_category_)}}}}}, {"m-new"}},
      {"pinned", {{"filters", {{"pinned", true}}}}, {"m-b"}},
      {"not pinned", {{"filters", {{"pinned", false}}}}, {"m-new", "m-a", "m-old"}},
      {"source manual", {{"filters", {{"source", "manual"}}}}, {"m-new", "m-a", "m-old"}},
      {"created window",
       {{"filters", {{"created_after", "2024-03-01T08:00:00Z"}, {"created_before", "2024-05-01T06:00:00Z"}}}},
       {"m-a", "m-b"}},
      {"root folder", {{"filters", {{"parent_folder_id", "group_root"}}}}, {"m-new", "m-a", "m-b", "m-old"}},
      {"memos without plans", {{"filters", {{"kind", "memo"}}}}, {"m-new", "m-a", "m-old"}},
      {"memos with a reminder", {{"filters", {{"kind", "reminder"}}}}, {"m-b"}},
      {"due window holding the plan",
       {{"filters", {{"due_from_day", "2024-06-10"}, {"due_through_day", "2024-06-10"}}}},
       {"m-b"}},
      {"due window after the plan", {{"filters", {{"due_from_day", "2024-06-11"}, {"due_through_day", "2024-06-12"}}}},
       {}},
      {"text query", {{"query", "  budg "}}, {"m-a", "m-old"}},
      {"blank text query", {{"query", "   "}}, {"m-new", "m-a", "m-b", "m-old"}},
      {"no match", {{"query", "nothingmatches"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json page = ok("memos.search", c.arguments);
    EXPECT_EQ(page_ids(page), c.ids);
    EXPECT_TRUE(page["next_cursor"].is_null());
  }
}

// Memos whose creation time does not parse are listed after all others, by id, and a cursor walk reaches each
// of them once, also when a page ends among them.
TEST_F(MemoQueryReads, UnreadableCreationTimesComeLastAndStayInCursorWalks) {
  memo({.id = "m-garbled", .created_at = "yesterday", .content = "x", .title = "G"});
  memo({.id = "m-garbled2", .created_at = "", .content = "y", .title = "H"});
  const std::vector<std::string> all = {"m-new", "m-a", "m-b", "m-old", "m-garbled", "m-garbled2"};
  EXPECT_EQ(page_ids(ok("memos.list", json::object())), all);
  for (int limit : {1, 2, 4, 5}) {
    SCOPED_TRACE(limit);
    std::vector<std::string> walked;
    json page = ok("memos.list", {{"limit", limit}});
    for (int pages = 0; pages < 10; ++pages) {
      for (const std::string& id : page_ids(page)) walked.push_back(id);
      if (page["next_cursor"].is_null()) break;
      page = ok("memos.list", {{"limit", limit}, {"cursor", page["next_cursor"]}});
    }
    EXPECT_EQ(walked, all);
  }
}

TEST_F(MemoQueryReads, CountsAndTheirRevisionFollowTheMatchingSet) {
  const json all = ok("memos.count", json::object());
  EXPECT_EQ(all["count"], 4);
  const std::string revision = all["query_revision"];
  EXPECT_TRUE(revision.starts_with("query:"));
  EXPECT_EQ(revision.size(), 6u + 64u);
  EXPECT_EQ(ok("memos.count", {{"query", nullptr}})["query_revision"], revision);
  EXPECT_EQ(ok("memos.count", {{"query", "budget"}})["count"], 2);

  memo({.id = "m-added", .created_at = "2024-07-01T08:00:00Z", .content = "more", .title = "Added"});
  const json more = ok("memos.count", json::object());
  EXPECT_EQ(more["count"], 5);
  EXPECT_NE(more["query_revision"], revision);
  sql("DELETE FROM memos WHERE id = 'm-added'");
  EXPECT_EQ(ok("memos.count", json::object())["query_revision"], revision);
}

TEST_F(MemoQueryReads, RoutedReadsWithoutAHandlerFailWithAPlainError) {
  for (const char* operation : {"plans.list", "documents.read", "memo_options.get"}) {
    SCOPED_TRACE(operation);
    auto result = call(operation, json::object());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(core::find_api_error(result.error()), nullptr);
    EXPECT_NE(result.error().message().find(operation), std::string::npos);
  }
}

TEST_F(MemoQueryReads, MemoReadsKeepSavedMemosAndDraftsApart) {
  struct Case {
    std::string operation;
    std::string memo_id;
    std::optional<ErrorCode> code;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"memos.get", "m-a", std::nullopt, ""},
           {"drafts.get", "draft-1", std::nullopt, ""},
           {"memos.get", "draft-1", ErrorCode::RequiresSavedMemo, "This operation requires an explicitly saved memo"},
           {"drafts.get", "m-a", ErrorCode::NotADraft, "This memo is already saved; use memos.get"},
           {"memos.get", "missing", ErrorCode::NotFound, "Live memo not found"},
       }) {
    SCOPED_TRACE(c.operation + " " + c.memo_id);
    auto result = call(c.operation, {{"memo_id", c.memo_id}});
    if (!c.code) {
      ASSERT_TRUE(result.has_value()) << result.error().message();
      EXPECT_EQ((*result)["memo_id"], c.memo_id);
      continue;
    }
    const core::ApiError e = test_support::api_refusal(result);
    EXPECT_EQ(e.code, *c.code);
    EXPECT_EQ(e.message, c.message);
  }
  const json draft = ok("drafts.get", {{"memo_id", "draft-1"}});
  EXPECT_EQ(draft["lifecycle"], "draft");
  EXPECT_EQ(draft["capabilities"]["can_create_reminder"], false);
  EXPECT_FALSE(draft.contains("read_document"));
}

}  // namespace
}  // namespace quillet::application_api::reads
