#include <gtest/gtest.h>

#include "application_api_types/core_types/page_request.h"
#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/semantic_search/semantic_search.h"
#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;
using test_support::parse_case;

constexpr const char* kDefaultFilters =
    R"({"category_ids":[],"created_after":null,"created_before":null,"due_from_day":null,"due_through_day":null,)"
    R"("include_untagged":false,"kind":null,"parent_folder_id":null,"pinned":null,)"
    R"("shared_folder_scope":{"kind":"all"},"source":null,"tag_ids":[]})";

TEST(MemoQueryRequests, NormalisedFormsFillEveryDefault) {
  EXPECT_EQ(test_support::normalized_text<MemoQueryRequest>("{}"),
            std::string(R"({"cursor":null,"filters":)") + kDefaultFilters + R"(,"limit":50,"query":null})");
  EXPECT_EQ(test_support::normalized_text<MemoCountRequest>("{}"),
            std::string(R"({"filters":)") + kDefaultFilters + R"(,"query":null})");
  EXPECT_EQ(test_support::normalized_text<MemoCountRequest>(R"(["plan"])"),
            std::string(R"({"filters":)") + kDefaultFilters + R"(,"query":"plan"})");
  EXPECT_EQ(test_support::normalized_text<MemoQueryRequest>(R"([20,null,"plan"])"),
            std::string(R"({"cursor":null,"filters":)") + kDefaultFilters + R"(,"limit":20,"query":"plan"})");
  EXPECT_EQ(test_support::normalized_text<PageRequest>("{}"), R"({"cursor":null,"limit":50,"query":null})");
  EXPECT_EQ(test_support::normalized_text<PageRequest>("[20,null,null]"), R"({"cursor":null,"limit":20,"query":null})");
  EXPECT_EQ(test_support::normalized_text<PageRequest>(R"({"limit":0})"), R"({"cursor":null,"limit":0,"query":null})");
  EXPECT_EQ(test_support::normalized_text<SemanticSearchRequest>(R"({"query":"x"})"),
            R"({"category_ids":[],"created_after":null,"created_before":null,"cursor":null,"limit":50,"query":"x",)"
            R"("shared_folder_scope":{"kind":"all"},"tag_ids":[]})");
  EXPECT_EQ(test_support::normalized_text<SemanticSearchRequest>(R"(["x",null,null,[],[],{"kind":"all"},50,null])"),
            test_support::normalized_text<SemanticSearchRequest>(R"({"query":"x"})"));
  EXPECT_EQ(test_support::normalized_text<SemanticSearchRequest>(R"({"query":"x","limit":500})"),
            R"({"category_ids":[],"created_after":null,"created_before":null,"cursor":null,"limit":500,"query":"x",)"
            R"("shared_folder_scope":{"kind":"all"},"tag_ids":[]})");

  // Filters: unchecked texts pass, an object-form kind and null kind normalise, eleven positions are enough.
  const auto filters = json::to_value(
      test_support::decode_case<MemoQueryFilters>(R"({"created_after":"yesterday","kind":{"agent":null}})"));
  EXPECT_EQ(filters["created_after"], "yesterday");
  EXPECT_EQ(filters["kind"], "agent");
  const auto positional =
      test_support::decode_case<MemoQueryFilters>(R"([null,null,["t"],true,[],null,"memo",null,null,null,true])");
  EXPECT_EQ(positional.shared_folder_scope, SharedFolderScope(AllScope{}));
  EXPECT_EQ(positional.tag_ids, (std::vector<std::string>{"t"}));
  EXPECT_EQ(positional.kind, MemoQueryKind::Memo);
}

TEST(MemoQueryRequests, Refusals) {
  const std::string filter_names =
      "one of `created_after`, `created_before`, `tag_ids`, `include_untagged`, `category_ids`, `parent_folder_id`, "
      "`kind`, `due_from_day`, `due_through_day`, `source`, `pinned`, `shared_folder_scope`";
  {
    SCOPED_TRACE("MemoQueryRequest");
    test_support::expect_refusals<MemoQueryRequest>({
        {R"({"page":1})", "unknown field `page`, expected one of `limit`, `cursor`, `query`, `filters`", "page"},
        {R"({"filters":{"title":"x"}})", "unknown field `title`, expected " + filter_names, "filters.title"},
        {R"({"limit":-1})", "invalid value: integer `-1`, expected usize", "limit"},
        {R"({"limit":1.5})", "invalid type: floating point `1.5`, expected usize", "limit"},
        {R"({"limit":5.0})", "invalid type: floating point `5.0`, expected usize", "limit"},
        {R"({"limit":null})", "invalid type: null, expected usize", "limit"},
        {R"({"filters":null})", "invalid type: null, expected struct MemoQueryFilters", "filters"},
        {R"({"filters":{"tag_ids":null}})", "invalid type: null, expected a sequence", "filters.tag_ids"},
        {R"({"filters":{"tag_ids":["a",3]}})", "invalid type: integer `3`, expected a string", "filters.tag_ids[1]"},
        {R"({"filters":{"kind":"note"}})", "unknown variant `note`, expected one of `memo`, `reminder`, `agent`",
         "filters.kind"},
        {R"({"filters":{"shared_folder_scope":null}})",
         "invalid type: null, expected internally tagged enum SharedFolderScope", "filters.shared_folder_scope"},
        {R"({"filters":[null,null,[],false,[],null,null,null,null,null]})",
         "invalid length 10, expected struct MemoQueryFilters with 12 elements", "filters"},
        // Keys are examined in byte order: `cursor` comes before `zeta`.
        {R"({"zeta":1,"cursor":5})", "invalid type: integer `5`, expected a string", "cursor"},
        {R"([])", "invalid length 1, expected struct MemoQueryRequest with 4 elements", "."},
        {R"([50])", "invalid length 1, expected struct MemoQueryRequest with 4 elements", "."},
        {R"([50,null])", "invalid length 2, expected struct MemoQueryRequest with 4 elements", "."},
        {R"([50,null,null,{},1])", "invalid length 5, expected fewer elements in array", "."},
        {R"(null)", "invalid type: null, expected struct MemoQueryRequest", "."},
    });
  }
  {
    SCOPED_TRACE("MemoCountRequest and PageRequest");
    test_support::expect_refusals<MemoCountRequest>({
        {R"({"limit":1})", "unknown field `limit`, expected `query` or `filters`", "limit"},
        {R"([])", "invalid length 0, expected struct MemoCountRequest with 2 elements", "."},
        {R"(5)", "invalid type: integer `5`, expected struct MemoCountRequest", "."},
    });
    test_support::expect_refusals<PageRequest>({
        {R"([20])", "invalid length 1, expected struct PageRequest with 3 elements", "."},
        {R"([])", "invalid length 1, expected struct PageRequest with 3 elements", "."},
        {R"([20,null])", "invalid length 2, expected struct PageRequest with 3 elements", "."},
        {R"([20,null,null,null])", "invalid length 4, expected fewer elements in array", "."},
        {R"("page")", "invalid type: string \"page\", expected struct PageRequest", "."},
        {R"({"offset":0})", "unknown field `offset`, expected one of `limit`, `cursor`, `query`", "offset"},
    });
  }
  {
    SCOPED_TRACE("SemanticSearchRequest");
    test_support::expect_refusals<SemanticSearchRequest>({
        {R"({})", "missing field `query`", "."},
        {R"({"query":"x","provider":"local"})",
         "unknown field `provider`, expected one of `query`, `created_after`, `created_before`, `tag_ids`, "
         "`category_ids`, `shared_folder_scope`, `limit`, `cursor`",
         "provider"},
        {R"({"query":"x","limit":"20"})", "invalid type: string \"20\", expected usize", "limit"},
        {R"({"query":"x","limit":20.0})", "invalid type: floating point `20.0`, expected usize", "limit"},
        {R"({"query":"x","tag_ids":["a",7]})", "invalid type: integer `7`, expected a string", "tag_ids[1]"},
        {R"(["x",null,null])", "invalid length 7, expected struct SemanticSearchRequest with 8 elements", "."},
        {R"(["x"])", "invalid length 1, expected struct SemanticSearchRequest with 8 elements", "."},
        {R"("abc")", "invalid type: string \"abc\", expected struct SemanticSearchRequest", "."},
    });
  }
  {
    SCOPED_TRACE("SemanticSearchPage and SemanticSearchHit");
    test_support::expect_refusals<SemanticSearchPage>({
        {R"({"items":[],"ranked_match_count":0,"candidate_limit":80,"total":1})",
         "unknown field `total`, expected one of `items`, `ranked_match_count`, `candidate_limit`, `next_cursor`",
         "total"},
        {R"({"candidate_limit":80})", "missing field `items`", "."},
        {R"({"items":[],"candidate_limit":80})", "missing field `ranked_match_count`", "."},
        {R"([[],0,80])", "invalid length 3, expected struct SemanticSearchPage with 4 elements", "."},
    });
    test_support::expect_refusals<SemanticSearchHit>({
        {R"({"match_percent":256})", "invalid value: integer `256`, expected u8", "match_percent"},
        {R"({"match_percent":1})", "missing field `memo`", "."},
        {R"({"memo":null,"x":1})", "invalid type: null, expected struct MemoSnapshot", "memo"},
    });
  }
  {
    // An unknown filter key of 37 characters makes the text longer than 256 characters: it arrives cut.
    const std::string key(37, 'q');
    auto refused = core::normalize_arguments<MemoQueryRequest>(nlohmann::json{{"filters", {{key, 1}}}});
    ASSERT_FALSE(refused.has_value());
    const std::string error = refused.error().details["argument_error"];
    EXPECT_EQ(error.size(), 256u);
    EXPECT_EQ(error, ("unknown field `" + key + "`, expected " + filter_names).substr(0, 256));
    EXPECT_EQ(refused.error().details["argument_path"], "filters." + key);
  }
}

TEST(MemoQueryRequests, SharedFolderScopeForms) {
  EXPECT_EQ(test_support::decode_case<SharedFolderScope>(R"({"kind":"local","folder_ids":["f"]})"),
            SharedFolderScope(LocalScope{}));
  EXPECT_EQ(json::to_text(test_support::decode_case<SharedFolderScope>(R"({"kind":"local","folder_ids":["f"]})")),
            R"({"kind":"local"})");
  EXPECT_EQ(json::to_text(test_support::decode_case<SharedFolderScope>(R"({"folder_ids":[],"kind":"folders"})")),
            R"({"kind":"folders","folder_ids":[]})");
  test_support::expect_refusals<SharedFolderScope>({
      {R"({"kind":"folders","folder_ids":[],"name":"x"})", "unknown field `name`, expected `folder_ids`", "."},
      {R"({"folder_ids":[]})", "missing field `kind`", "."},
      {R"({"kind":"shared"})", "unknown variant `shared`, expected one of `all`, `local`, `folders`", "kind"},
      {R"("all")", "invalid type: string \"all\", expected internally tagged enum SharedFolderScope", "."},
      {R"(["all",1])", "invalid length 1, expected 0 elements in sequence", "."},
  });
}

TEST(MemoQueryRequests, Schemas) {
  const json::Json query = json::root_schema<MemoQueryRequest>();
  EXPECT_FALSE(query.contains("required"));
  EXPECT_EQ(query["properties"]["limit"],
            (json::Json{{"type", "integer"}, {"format", "uint"}, {"minimum", 0}, {"default", 50}}));
  EXPECT_EQ(query["properties"]["filters"],
            (json::Json{{"$ref", "#/$defs/MemoQueryFilters"}, {"default", json::Json::parse(kDefaultFilters)}}));
  const json::Json& filters = query["$defs"]["MemoQueryFilters"];
  EXPECT_FALSE(filters.contains("required"));
  EXPECT_EQ(filters["properties"].size(), 12u);
  EXPECT_EQ(filters["properties"]["include_untagged"], (json::Json{{"type", "boolean"}, {"default", false}}));
  EXPECT_EQ(filters["properties"]["kind"],
            (json::Json{{"anyOf", json::Json::array({{{"$ref", "#/$defs/MemoQueryKind"}}, {{"type", "null"}}})},
                        {"description", "Reminder and agent queries include notes with the corresponding plan."}}));
  EXPECT_EQ(filters["properties"]["shared_folder_scope"],
            (json::Json{{"$ref", "#/$defs/SharedFolderScope"}, {"default", {{"kind", "all"}}}}));
  EXPECT_EQ(filters["properties"]["parent_folder_id"]["description"],
            "Direct parent, including group_root for Unfiled.");
  EXPECT_EQ(filters["properties"]["due_from_day"]["description"], "Inclusive local calendar days; supply both bounds.");

  const json::Json& scope = query["$defs"]["SharedFolderScope"];
  EXPECT_EQ(scope["description"],
            "Local routing scope. Folder names and IDs are device settings, not document metadata.");
  EXPECT_EQ(scope["oneOf"][2]["properties"]["folder_ids"],
            (json::Json{{"type", "array"}, {"items", {{"type", "string"}}}}));

  const json::Json count = json::root_schema<MemoCount>();
  EXPECT_FALSE(count.contains("additionalProperties"));
  EXPECT_EQ(count["required"], json::Json::array({"count", "query_revision"}));
  EXPECT_EQ(count["properties"]["count"]["description"], "Authoritative count of all saved notes matching this query.");

  const json::Json search = json::root_schema<SemanticSearchRequest>();
  EXPECT_EQ(search["required"], json::Json::array({"query"}));
  EXPECT_EQ(search["properties"]["tag_ids"]["default"], json::Json::array());
  EXPECT_EQ(search["properties"]["shared_folder_scope"]["default"], (json::Json{{"kind", "all"}}));
  const json::Json page = json::root_schema<SemanticSearchPage>();
  EXPECT_EQ(page["required"], json::Json::array({"items", "ranked_match_count", "candidate_limit"}));
  EXPECT_EQ(
      page["$defs"]["SemanticSearchHit"]["properties"]["match_percent"],
      (json::Json{
          {"type", json::Json::array({"integer", "null"})}, {"format", "uint8"}, {"minimum", 0}, {"maximum", 255}}));
  EXPECT_EQ(page["$defs"]["SemanticSearchHit"]["required"], json::Json::array({"memo"}));

  const json::Json paging = json::root_schema<PageRequest>();
  EXPECT_FALSE(paging.contains("$defs"));
  EXPECT_FALSE(paging.contains("required"));
}

TEST(MemoQueryRequests, RoundTrips) {
  MemoQueryFilters filters{
      "a", "b", {"t"}, true, {"c"}, "p", MemoQueryKind::Agent, "d1", "d2", "s", false, FoldersScope{{"f"}}};
  quillet::test_support::expect_round_trip(filters);
  quillet::test_support::expect_round_trip(MemoQueryRequest{7, "c", "q", filters});
  quillet::test_support::expect_round_trip(MemoCountRequest{"q", filters});
  quillet::test_support::expect_round_trip(MemoCount{3, "rev"});
  quillet::test_support::expect_round_trip(PageRequest{7, "c", "q"});
  quillet::test_support::expect_round_trip(SemanticSearchRequest{"q", "a", "b", {"t"}, {"c"}, LocalScope{}, 9, "cur"});
  quillet::test_support::expect_round_trip(
      SemanticSearchPage{{{MemoSnapshot{}, 42}, {MemoSnapshot{}, std::nullopt}}, 2, 80, "n"});
}

}  // namespace
}  // namespace quillet::application_api_types
