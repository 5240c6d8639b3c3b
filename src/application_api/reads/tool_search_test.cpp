#include "application_api/reads/tool_search.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api/reads/catalogue_search.h"
#include "application_api/reads/read_test_support.h"
#include "application_api_types/catalogue.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "core/text.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::application_api::reads {
namespace {

using nlohmann::json;
using core::ErrorCode;

// Internal callers pass the client gate without an access file; the read-only right still narrows what they see.
automation_access::ApiRequestContext searching_client(bool read_only) {
  automation_access::ApiRequestContext context = test_support::client_context(read_only);
  context.client_id = core::concat({"internal:", context.client_id});
  return context;
}
automation_access::ApiRequestContext full_client() { return searching_client(false); }
automation_access::ApiRequestContext read_only_client() { return searching_client(true); }

json search(json arguments, const automation_access::ApiRequestContext& client = full_client()) {
  auto result = handle_tools_search(client, "tools.search", std::move(arguments));
  if (!result) {
    ADD_FAILURE() << result.error().message();
    return nullptr;
  }
  return *result;
}

std::string cursor_text(const json& object) { return core::base64url_encode(object.dump()); }

TEST(ToolSearchRefusals, AnOutsideClientWithoutAGrantIsRefusedByTheGate) {
  quillet::test_support::TempDir data("tool-search-gate");
  quillet::test_support::EnvGuard env("QUILLET_DATA_DIR", data.path().string());
  for (const char* operation : {"tools.search", "tools.domains"}) {
    SCOPED_TRACE(operation);
    auto result = handle_tools_search(test_support::client_context(false), operation, json::object());
    ASSERT_FALSE(result.has_value());
    const core::ApiError* error = core::find_api_error(result.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, ErrorCode::Forbidden);
    EXPECT_EQ(error->message, "Client access is disabled or revoked");
  }
}

TEST(ToolSearchRefusals, EachRefusalComesWithItsCodeMessageAndDetails) {
  const json first = search({{"query", "memo"}, {"limit", 1}});
  const std::string revision = first["catalogue_revision"];
  const std::string good_cursor = first["next_cursor"];
  std::string padded = good_cursor + "=";
  // The first six bits of a cursor are those of "{": 'e' in both alphabets; '+' stands in the standard
  // alphabet only.
  std::string standard_alphabet = good_cursor;
  standard_alphabet[1] = '+';
  // The fingerprint of the first search, read back from its cursor.
  const json first_cursor = json::parse(*core::base64url_decode(good_cursor));
  const std::string filter = first_cursor["filter"];

  struct Case {
    std::string name;
    std::string operation;
    json arguments;
    ErrorCode code;
    std::string message;
    json details = nullptr;
  };
  const std::vector<Case> cases = {
      {"unknown operation", "tools.find", json::object(), ErrorCode::InvalidArgument, "Unknown discovery operation"},
      {"unknown key", "tools.search", {{"query", "x"}, {"extra", 1}}, ErrorCode::InvalidArgument,
       "Arguments do not match the operation schema"},
      {"query of wrong type", "tools.search", {{"query", 5}}, ErrorCode::InvalidArgument,
       "Arguments do not match the operation schema"},
      {"domains with an array holding a number", "tools.domains", json::array({1}), ErrorCode::InvalidArgument,
       "Arguments do not match the operation schema"},
      {"limit 0", "tools.search", {{"limit", 0}}, ErrorCode::InvalidArgument, "limit must be between 1 and 100"},
      {"limit 101", "tools.search", {{"limit", 101}}, ErrorCode::InvalidArgument, "limit must be between 1 and 100"},
      {"schema_limit 4", "tools.search", {{"schema_limit", 4}}, ErrorCode::InvalidArgument,
       "schema_limit must be between 0 and 3"},
      {"limit checked before schema_limit", "tools.search", {{"limit", 0}, {"schema_limit", 4}},
       ErrorCode::InvalidArgument, "limit must be between 1 and 100"},
      {"query of 1025 spaces", "tools.search", {{"query", std::string(1025, ' ')}}, ErrorCode::InvalidArgument,
       "query exceeds 1024 UTF-8 bytes"},
      {"unknown domain", "tools.search", {{"domain", "nowhere"}}, ErrorCode::InvalidArgument,
       "Unknown visible capability domain; choose a listed domain or omit the filter"},
      {"cursor too long", "tools.search", {{"cursor", std::string(1025, 'A')}}, ErrorCode::InvalidArgument,
       "Invalid discovery cursor"},
      {"cursor with padding", "tools.search", {{"query", "memo"}, {"limit", 1}, {"cursor", padded}},
       ErrorCode::InvalidArgument, "Invalid discovery cursor"},
      {"cursor in the standard alphabet", "tools.search",
       {{"query", "memo"}, {"limit", 1}, {"cursor", standard_alphabet}}, ErrorCode::InvalidArgument,
       "Invalid discovery cursor"},
      {"cursor that is no cursor object", "tools.search", {{"cursor", cursor_text(json::array({5}))}},
       ErrorCode::InvalidArgument, "Invalid discovery cursor"},
      {"cursor of an earlier version", "tools.search",
       {{"query", "memo"},
        {"limit", 1},
        {"cursor", cursor_text({{"version", 4}, {"catalogue", revision}, {"filter", filter}, {"offset", 1}})}},
       ErrorCode::InvalidArgument,
       "Discovery cursor uses an earlier search order; restart the same query without cursor"},
      {"cursor of an earlier version with other members", "tools.search",
       {{"query", "memo"}, {"limit", 1}, {"cursor", cursor_text({{"version", 3}, {"position", 1}})}},
       ErrorCode::InvalidArgument,
       "Discovery cursor uses an earlier search order; restart the same query without cursor"},
      {"cursor with a version that is no number", "tools.search",
       {{"query", "memo"}, {"limit", 1},
        {"cursor", cursor_text({{"version", "5"}, {"catalogue", revision}, {"filter", filter}, {"offset", 1}})}},
       ErrorCode::InvalidArgument, "Invalid discovery cursor"},
      {"cursor of another limit", "tools.search", {{"query", "memo"}, {"limit", 2}, {"cursor", good_cursor}},
       ErrorCode::InvalidArgument, "Discovery cursor belongs to another query or page size"},
      {"cursor of another schema_limit", "tools.search",
       {{"query", "memo"}, {"limit", 1}, {"schema_limit", 0}, {"cursor", good_cursor}}, ErrorCode::InvalidArgument,
       "Discovery cursor belongs to another query or page size"},
      {"cursor of another query", "tools.search", {{"query", "memos"}, {"limit", 1}, {"cursor", good_cursor}},
       ErrorCode::InvalidArgument, "Discovery cursor belongs to another query or page size"},
      {"cursor of another catalogue", "tools.search",
       {{"query", "memo"},
        {"limit", 1},
        {"cursor", encode_discovery_cursor(std::string(64, '0'), filter, 1)}},
       ErrorCode::RevisionConflict, "The visible catalogue changed; restart discovery"},
      {"cursor past the ranked list", "tools.search",
       {{"query", "memo"},
        {"limit", 1},
        {"cursor", encode_discovery_cursor(revision, filter, first["matching_operations"].get<std::uint64_t>() + 1)}},
       ErrorCode::InvalidArgument, "Discovery cursor is outside the result page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ApiError e = test_support::api_refusal(handle_tools_search(full_client(), c.operation, c.arguments));
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
    EXPECT_FALSE(e.retryable);
    if (c.message == "Arguments do not match the operation schema") {
      EXPECT_TRUE(e.details.contains("argument_error"));
      EXPECT_TRUE(e.details.contains("argument_path"));
    } else if (c.name == "unknown domain") {
      EXPECT_EQ(e.details["argument_path"], "domain");
      EXPECT_FALSE(e.details["allowed_domains"].empty());
    } else {
      EXPECT_TRUE(e.details.is_null());
    }
  }
}

TEST(ToolSearchCursor, FingerprintAndCursorBytes) {
  application_api_types::ToolSearchRequest request;
  request.domain = "memos";
  request.limit = 7;
  EXPECT_EQ(query_fingerprint("memo list", request, {}),
            core::sha256_hex(R"([25,"memo list","memos",null,7,3,[]])"));
  request.effect = application_api_types::Effect::Write;
  request.schema_limit = 0;
  EXPECT_EQ(query_fingerprint("", request, {}), core::sha256_hex(R"([25,"","memos","write",7,0,[]])"));
  EXPECT_EQ(*core::base64url_decode(encode_discovery_cursor("rev", "fp", 12)),
            R"({"version":5,"catalogue":"rev","filter":"fp","offset":12})");
}

TEST(ToolSearchBounds, LimitsAtTheirBoundsAreAccepted) {
  struct Case {
    json arguments;
    std::size_t max_items;
  };
  for (const Case& c : std::vector<Case>{{{{"limit", 1}}, 1},
                                         {{{"limit", 100}}, 100},
                                         {{{"query", std::string(1024, ' ')}}, 10},
                                         {{{"query", nullptr}, {"cursor", nullptr}}, 10}}) {
    SCOPED_TRACE(c.arguments.dump().substr(0, 60));
    const json page = search(c.arguments);
    EXPECT_LE(page["items"].size(), c.max_items);
    EXPECT_FALSE(page["items"].empty());
  }
}

TEST(ToolSearchContracts, OnlyTheAdmittedTopItemsCarryTheirInputSchema) {
  struct Case {
    json arguments;
    std::size_t with_schema;
  };
  for (const Case& c : std::vector<Case>{{{{"limit", 5}, {"schema_limit", 0}}, 0},
                                         {{{"limit", 5}}, 3},
                                         {{{"limit", 5}, {"schema_limit", 1}}, 1},
                                         {{{"limit", 2}, {"schema_limit", 3}}, 2}}) {
    SCOPED_TRACE(c.arguments.dump());
    const json page = search(c.arguments);
    for (std::size_t i = 0; i < page["items"].size(); ++i)
      EXPECT_EQ(page["items"][i].contains("input_schema"), i < c.with_schema) << i;
    EXPECT_LE(page.dump().size(), kContractPageBytes);
  }
  // A page already above 8192 bytes without contracts gets none.
  const json big = search({{"limit", 100}});
  ASSERT_GT(big["items"].size(), 40u);
  for (const json& item : big["items"]) EXPECT_FALSE(item.contains("input_schema"));
}

TEST(ToolSearchRanking, ExactNamesComeFirstAndEmptyQueriesBrowseInIdOrder) {
  const json exact = search({{"query", "memos.list"}, {"schema_limit", 0}});
  ASSERT_FALSE(exact["items"].empty());
  EXPECT_EQ(exact["items"][0]["operation"], "memos.list");
  const json by_tool_name = search({{"query", "  MEMOS_LIST "}, {"schema_limit", 0}});
  EXPECT_EQ(by_tool_name["items"][0]["operation"], "memos.list");

  const json browse = search({{"limit", 100}, {"schema_limit", 0}});
  std::vector<std::string> ids;
  for (const json& item : browse["items"]) ids.push_back(item["operation"]);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(browse["matching_operations"], application_api_types::operation_catalogue().size());

  const json nothing = search({{"query", "zzzqqqxxx"}});
  EXPECT_TRUE(nothing["items"].empty());
  EXPECT_EQ(nothing["matching_operations"], 0);
  EXPECT_TRUE(nothing["next_cursor"].is_null());
}

TEST(ToolSearchPaging, CursorsWalkTheRankedListAndAreBoundToTheNormalisedQuery) {
  const json whole = search({{"query", "memo"}, {"limit", 100}, {"schema_limit", 0}});
  const std::size_t total = whole["matching_operations"];
  ASSERT_GT(total, 3u);
  std::vector<json> walked;
  json page = search({{"query", "memo"}, {"limit", 7}, {"schema_limit", 0}});
  int pages = 0;
  while (true) {
    ++pages;
    for (const json& item : page["items"]) walked.push_back(item);
    if (page["next_cursor"].is_null()) break;
    // Letter case and surrounding white space do not change the fingerprint.
    page = search({{"query", pages % 2 ? " MEMO\t" : "Memo"},
                   {"limit", 7},
                   {"schema_limit", 0},
                   {"cursor", page["next_cursor"]}});
    ASSERT_LT(pages, 200);
  }
  EXPECT_EQ(walked, std::vector<json>(whole["items"].begin(), whole["items"].end()));

  // A cursor whose offset equals the number of matches gives an empty last page.
  const json first_cursor =
      json::parse(*core::base64url_decode(search({{"query", "memo"}, {"limit", 1}})["next_cursor"].get<std::string>()));
  const json end = search({{"query", "memo"},
                           {"limit", 1},
                           {"cursor", encode_discovery_cursor(first_cursor["catalogue"].get<std::string>(),
                                                              first_cursor["filter"].get<std::string>(), total)}});
  EXPECT_TRUE(end["items"].empty());
  EXPECT_TRUE(end["next_cursor"].is_null());
  EXPECT_EQ(end["matching_operations"], total);
}

TEST(ToolSearchVisibility, ReadOnlyClientsSeeOnlyReadOperationsEverywhere) {
  const json full = search({{"limit", 100}, {"schema_limit", 0}});
  const json reads = search({{"limit", 100}, {"schema_limit", 0}}, read_only_client());
  EXPECT_NE(full["catalogue_revision"], reads["catalogue_revision"]);
  EXPECT_LT(reads["matching_operations"].get<std::size_t>(), full["matching_operations"].get<std::size_t>());
  for (const json& item : reads["items"]) EXPECT_EQ(item["effect"], "read") << item["operation"];
  const json write_by_name = search({{"query", "memos.create"}, {"effect", "write"}}, read_only_client());
  EXPECT_TRUE(write_by_name["items"].empty());

  auto full_domains = handle_tools_search(full_client(), "tools.domains", json::object());
  auto read_domains = handle_tools_search(read_only_client(), "tools.domains", {{"ignored", true}});
  ASSERT_TRUE(full_domains && read_domains);
  EXPECT_EQ((*full_domains)["catalogue_revision"], full["catalogue_revision"]);
  EXPECT_EQ((*read_domains)["catalogue_revision"], reads["catalogue_revision"]);
  std::size_t full_count = 0;
  std::size_t read_count = 0;
  std::vector<std::string> read_ids;
  for (const json& d : (*full_domains)["items"]) full_count += d["operation_count"].get<std::size_t>();
  for (const json& d : (*read_domains)["items"]) {
    read_count += d["operation_count"].get<std::size_t>();
    read_ids.push_back(d["id"]);
    EXPECT_FALSE(d["description"].get<std::string>().empty());
  }
  EXPECT_EQ(full_count, application_api_types::operation_catalogue().size());
  EXPECT_EQ(read_count, reads["matching_operations"].get<std::size_t>());
  EXPECT_TRUE(std::is_sorted(read_ids.begin(), read_ids.end()));

  // A domain that holds only writes is unknown to a read-only client, and allowed_domains lists its domains.
  const std::vector<std::string> all_domains = visible_domains(application_api_types::operation_catalogue());
  for (const std::string& domain : all_domains) {
    if (std::find(read_ids.begin(), read_ids.end(), domain) != read_ids.end()) continue;
    SCOPED_TRACE(domain);
    const core::ApiError e =
        test_support::api_refusal(handle_tools_search(read_only_client(), "tools.search", {{"domain", domain}}));
    EXPECT_EQ(e.details["allowed_domains"], json(read_ids));
  }

  auto empty_array = handle_tools_search(full_client(), "tools.domains", json::array());
  EXPECT_TRUE(empty_array.has_value());
}

TEST(ToolSearchFilters, DomainAndEffectNarrowTheList) {
  const json page = search({{"domain", "memos"}, {"effect", "read"}, {"limit", 100}, {"schema_limit", 0}});
  ASSERT_FALSE(page["items"].empty());
  for (const json& item : page["items"]) {
    EXPECT_EQ(item["domain"], "memos");
    EXPECT_EQ(item["effect"], "read");
  }
}

}  // namespace
}  // namespace quillet::application_api::reads
