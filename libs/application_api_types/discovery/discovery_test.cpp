#include <set>

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "application_api_types/normaliser_cases.h"
#include "application_api_types/discovery/intent_lexicon.h"
#include "application_api_types/discovery/operation_guidance.h"
#include "application_api_types/discovery/text_tables.h"
#include "application_api_types/discovery/tool_search.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

using Words = std::vector<std::string_view>;

std::vector<std::string> owned(const Words& words) { return {words.begin(), words.end()}; }

TEST(OperationDiscovery, DomainsOfNamespaces) {
  struct Row {
    const char* id;
    const char* domain;
  };
  const Row rows[] = {
      {"queue.pause", "resources"},
      {"capture.status", "files"},
      {"app.context", "context"},
      {"tools.search", "context"},
      {"assistant.send", "conversation"},
      {"help", "help"},
      {"memo_options.get", "files"},
      {"plan_options.get", "planning"},
      {"documents.read", "content"},
      {"request_context.read", "context"},
      {"imports.x", "files"},
      {"notifications.list", "resources"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(operation_discovery(r.id, "D.").domain, r.domain);
  }
  EXPECT_EQ(discovery_domain_of("nowhere.list"), "");
  EXPECT_EQ(unclassified_namespace_text("nowhere.list"), "Classify the new application operation namespace: nowhere");
}

TEST(OperationDiscovery, SearchTermsInSourceOrderWithRepeats) {
  EXPECT_EQ(operation_discovery("memos.count", "Count.").search_terms,
            (std::vector<std::string>{"заметки", "заметка", "метаданные", "название", "memo", "note", "notes",
                                      "metadata", "title", "сколько", "количество", "посчитай", "подсчитай",
                                      "посчитать", "count", "total"}));
  const auto imports = operation_discovery("imports.x", "").search_terms;
  EXPECT_EQ(std::count(imports.begin(), imports.end(), "markdown"), 2);

  const auto update = operation_discovery("memos.update", "U.").search_terms;
  for (const char* word : {"tags", "categories", "rename", "assign", "изменить"})
    EXPECT_NE(std::find(update.begin(), update.end(), word), update.end()) << word;
  // Namespace words first, then verb, operation, label, topic and subject words.
  EXPECT_EQ(update.front(), "заметки");
  EXPECT_EQ(update.back(), "categories");

  const auto draft = operation_discovery("editor.get_draft", "").search_terms;
  EXPECT_NE(std::find(draft.begin(), draft.end(), "несохраненный"), draft.end());
  EXPECT_NE(std::find(draft.begin(), draft.end(), "несохранённый"), draft.end());
}

TEST(OperationDiscovery, GuidanceRules) {
  constexpr std::string_view kClock =
      " For a human clock time without an explicit offset choose the device_local variant of PlanTime. Use instant "
      "for explicitly offset-bearing timestamps.";
  const auto plans_update = operation_discovery("plans.update", "Update a plan.");
  EXPECT_TRUE(plans_update.use_when.starts_with("Update a plan. Correct an existing plan in place."));
  EXPECT_TRUE(plans_update.use_when.ends_with(kClock));
  EXPECT_EQ(plans_update.related_operations, (std::vector<std::string>{"plans.get", "plans.list"}));

  EXPECT_TRUE(operation_discovery("plans.create", "x").use_when.starts_with("Add a personal reminder"));
  EXPECT_TRUE(operation_discovery("plans.create", "x").use_when.ends_with(kClock));
  EXPECT_TRUE(operation_discovery("selections.create_action", "x").use_when.ends_with(kClock));
  EXPECT_FALSE(operation_discovery("memos.create", "x").use_when.ends_with(kClock));

  EXPECT_EQ(operation_discovery("agents.cancel", "Cancel.").use_when,
            "Cancel. Read reports.get for the report revision; the report ID is not a memo ID. A successful "
            "cancellation request is distinct from the eventual settled job state.");
  EXPECT_EQ(operation_discovery("agents.correct", "Correct.").use_when,
            "Correct. Read reports.get for the report revision; the report ID is not a memo ID. Pass the follow-up "
            "in instruction; do not edit a memo or execute the follow-up in this response.");

  EXPECT_EQ(operation_discovery("comments.get", "A.").use_when.substr(2),
            operation_discovery("comments.list", "A.").use_when.substr(2));
  EXPECT_EQ(operation_discovery("editor.get_draft", "a").use_when,
            operation_discovery("editor.get_selection", "b").use_when);
  EXPECT_TRUE(operation_discovery("queue.resume", "R.").use_when.ends_with("Never target your own running worker."));
  EXPECT_NE(operation_discovery("conflicts.get", "").use_when.find(R"(owner:{kind:"memo",resource_id:MEMO_ID})"),
            std::string::npos);

  const auto shared = operation_discovery("shared_folders.list", "");
  ASSERT_EQ(shared.related_operations.size(), 6u);
  EXPECT_EQ(shared.related_operations.front(), "shared_folders.list");

  const auto list = operation_discovery("memos.list", "List saved live memos.");
  EXPECT_EQ(list.use_when, "List saved live memos.");
  EXPECT_TRUE(list.related_operations.empty());
  EXPECT_TRUE(list.examples.empty());
  EXPECT_EQ(operation_discovery("memos.list", "").use_when, "");
  EXPECT_EQ(operation_discovery("app.context", "").use_when.substr(0, 11), " The scope ");
}


TEST(OperationDiscovery, ExampleRequests) {
  const auto capture = operation_discovery("capture.status", "").examples;
  ASSERT_EQ(capture.size(), 1u);
  EXPECT_EQ(capture[0], json::Json::object());

  const auto runs = operation_discovery("agents.run", "").examples;
  ASSERT_EQ(runs.size(), 2u);
  json::Json paused = runs[0];
  paused["start_paused"] = true;
  EXPECT_EQ(runs[1], paused);
  EXPECT_EQ(operation_discovery("uploads.begin", "").examples.size(), 2u);

  json::Json cancel = operation_discovery("agents.cancel", "").examples.at(0);
  cancel["instruction"] = "Include the updated findings.";
  EXPECT_EQ(operation_discovery("agents.correct", "").examples.at(0), cancel);

  EXPECT_EQ(operation_discovery("uploads.begin", "").examples[0]["text"], "# Heading\n\nContent.\n");
  const json::Json configure = operation_discovery("capture.configure", "").examples.at(0)["processing"];
  EXPECT_EQ(configure["target_language"], "");
  EXPECT_TRUE(configure["source_language"].is_null());
  EXPECT_EQ(json::write_compact(operation_discovery("plans.create", "").examples.at(0)).substr(0, 40),
            R"({"alert_minutes":[],"due_time":{"date_ti)");
  EXPECT_EQ(operation_discovery("queue.pause", "").examples, operation_discovery("queue.resume", "").examples);

  const auto removal = operation_discovery("links.remove_many", "").examples;
  ASSERT_EQ(removal.size(), 1u);
  EXPECT_EQ(removal[0]["items"][1]["link_id"], "observed-link-b");
  EXPECT_EQ(removal[0]["idempotency_key"], "runtime-owned-key");
}

TEST(OperationDiscovery, OperationsWithDataOfTheirOwn) {
  namespace tables = discovery_tables;
  std::set<std::string_view> named;
  std::size_t replacing = 0, appended = 0, related = 0, examples = 0;
  std::set<std::string_view> with_examples;
  for (const auto& row : tables::replacing_guidance()) {
    named.insert(row.keys.begin(), row.keys.end());
    replacing += row.keys.size();
  }
  for (const auto& row : tables::appended_guidance()) {
    named.insert(row.keys.begin(), row.keys.end());
    appended += row.keys.size();
  }
  for (const auto& row : tables::related_operations_table()) {
    named.insert(row.keys.begin(), row.keys.end());
    related += row.keys.size();
  }
  for (const auto& row : tables::example_request_texts()) {
    named.insert(row.keys.begin(), row.keys.end());
    with_examples.insert(row.keys.begin(), row.keys.end());
    examples += row.keys.size();
  }
  // The two agent controls with their own appended sentences, the topic words and the link-removal example.
  for (const char* id :
       {"agents.cancel", "agents.correct", "links.remove_many", "tags.update", "folders.update", "categories.update",
        "editor.get_draft", "assistant.export_release", "operations.get", "operations.find", "operations.result_read"})
    named.insert(id);
  EXPECT_EQ(replacing, 47u);
  EXPECT_EQ(tables::replacing_guidance().size(), 42u);
  EXPECT_EQ(appended, 11u);
  EXPECT_EQ(related, 79u);
  EXPECT_EQ(examples + 1, 50u);
  EXPECT_EQ(with_examples.size() + 1, 48u);
  EXPECT_EQ(named.size(), 89u);
  for (std::string_view id : named) EXPECT_NE(discovery_domain_of(id), "") << id;
}

TEST(IntentLexicon, VerbsOperationLabelAndSubjectWords) {
  EXPECT_EQ(operation_verb("memos.cancel_shared_folder_move"), "cancel");
  EXPECT_EQ(operation_verb("memos.copy_to_shared_folder"), "copy");
  EXPECT_EQ(operation_verb("selections.create_action"), "create");
  EXPECT_EQ(operation_verb("search"), "search");
  EXPECT_EQ(operation_verb("memos."), "");

  struct Row {
    const char* id;
    std::vector<std::string> verb;  // first and last verb words, or none
    std::vector<std::string> operation;
    bool label;
    bool subject;
  };
  const Row rows[] = {
      {"memos.list", {"перечисли", "browse"}, {}, false, false},
      {"memos.cancel_shared_folder_move", {"отмени", "abort"}, {}, false, true},
      {"memos.copy_to_shared_folder", {"скопируй", "duplicate"}, {}, false, true},
      {"selections.create_action", {"создай", "add"}, {"напомни", "поставить"}, false, true},
      {"selections.update", {"перенеси", "change"}, {}, false, true},
      {"plans.update", {"измени", "modify"}, {"reschedule", "сдвинуть"}, false, false},
      {"resources.remove_slots", {"удали", "remove"}, {"убери", "убрать"}, false, true},
      {"memos.update", {"измени", "modify"}, {"rename", "переименование"}, true, false},
      {"foo.bar", {}, {}, false, false},
      {"memos.Read", {}, {}, false, false},
      {"search", {"найди", "find"}, {}, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const IntentTerms terms = operation_intent_terms(r.id);
    const auto ends = [](const Words& w) {
      return w.empty() ? std::vector<std::string>{}
                       : std::vector<std::string>{std::string(w.front()), std::string(w.back())};
    };
    EXPECT_EQ(ends(terms.verb_words), r.verb);
    EXPECT_EQ(ends(terms.operation_words), r.operation);
    EXPECT_EQ(!terms.label_words.empty(), r.label);
    EXPECT_EQ(operation_subject_terms(r.id).has_value(), r.subject);
  }
  EXPECT_EQ(owned(operation_intent_terms("selections.create_action").operation_words),
            (std::vector<std::string>{"напомни", "напомнить", "напоминать", "запланируй", "поставить"}));
  EXPECT_EQ(operation_subject_terms("resources.remove_slots"), "слот слоты slot slots capacity pool");
}

TEST(IntentLexicon, ObservedLinkRemovalItem) {
  EXPECT_EQ(json::write_compact(observed_link_removal_example("a")),
            R"({"expected_revision":"observed-link-revision-a","link_id":"observed-link-a",)"
            R"("source":{"expected_revision":"observed-left-revision-a","memo_id":"observed-left-memo-a",)"
            R"("selection_id":"observed-left-selection-a"},"target":{"expected_revision":)"
            R"("observed-shared-owner-revision","memo_id":"observed-shared-memo",)"
            R"("selection_id":"observed-shared-selection"}})");
}

TEST(ToolSearchContracts, RequestNormaliser) {
  test_support::expect_normaliser_cases(
      &normalise_request<ToolSearchRequest>,
      {
          {"{}", R"({"cursor":null,"domain":null,"effect":null,"limit":10,"query":"","schema_limit":3})"},
          {"[]", R"({"cursor":null,"domain":null,"effect":null,"limit":10,"query":"","schema_limit":3})"},
          {R"(["memos"])",
           R"({"cursor":null,"domain":null,"effect":null,"limit":10,"query":"memos","schema_limit":3})"},
          {R"({"limit":500,"effect":{"write":null}})",
           R"({"cursor":null,"domain":null,"effect":"write","limit":500,"query":"","schema_limit":3})"},
          {R"({"effect":null})",
           R"({"cursor":null,"domain":null,"effect":null,"limit":10,"query":"","schema_limit":3})"},
          {R"(["q",null,null,1,null,1,1])", nullptr, "invalid length 7, expected fewer elements in array"},
          {R"({"effect":"READ"})", nullptr, "unknown variant `READ`, expected one of `read`, `write`, `execute`",
           "effect"},
          {R"({"q":"x"})", nullptr,
           "unknown field `q`, expected one of `query`, `domain`, `effect`, `limit`, `cursor`, `schema_limit`", "q"},
          {R"({"query":null})", nullptr, "invalid type: null, expected a string", "query"},
          {R"({"limit":"5"})", nullptr, R"(invalid type: string "5", expected usize)", "limit"},
          {R"({"schema_limit":1.5})", nullptr, "invalid type: floating point `1.5`, expected usize", "schema_limit"},
          {"5", nullptr, "invalid type: integer `5`, expected struct ToolSearchRequest"},
          {R"({"effect":{"read":1}})", nullptr, "invalid type: integer `1`, expected unit", "effect.read"},
          {R"({"effect":{"read":null,"write":null}})", nullptr, "invalid value: map, expected map with a single key",
           "effect"},
      });
}

TEST(ToolSearchContracts, LongArgumentErrorsAreCut) {
  const std::string key(300, 'k');
  auto refused = normalise_request<ToolSearchRequest>(json::Json{{key, 1}});
  ASSERT_FALSE(refused.has_value());
  const std::string error = refused.error().details["argument_error"];
  const std::string path = refused.error().details["argument_path"];
  EXPECT_EQ(error.size(), 256u);
  EXPECT_TRUE(error.starts_with("unknown field `kkk"));
  EXPECT_EQ(path, std::string(256, 'k'));
}

TEST(ToolSearchContracts, SchemasAndWriting) {
  const json::Json request = root_contract<ToolSearchRequest>();
  EXPECT_FALSE(request.contains("required"));
  EXPECT_EQ(request["additionalProperties"], false);
  EXPECT_EQ(request["properties"]["query"], json::Json({{"type", "string"}, {"default", ""}}));
  EXPECT_EQ(request["properties"]["domain"], json::Json({{"type", {"string", "null"}}}));
  EXPECT_EQ(request["properties"]["effect"],
            json::Json({{"anyOf", {{{"$ref", "#/$defs/Effect"}}, {{"type", "null"}}}}}));
  EXPECT_EQ(request["properties"]["limit"],
            json::Json({{"type", "integer"}, {"format", "uint"}, {"minimum", 0}, {"default", 10}}));
  EXPECT_EQ(request["properties"]["schema_limit"]["description"],
            "Include exact input contracts for up to three top matches (default: three),\nwithout a separate schema "
            "request. Zero requests metadata only.\nOversized contracts remain available via schema.get.");
  EXPECT_EQ(request["$defs"]["Effect"], json::Json({{"type", "string"}, {"enum", {"read", "write", "execute"}}}));

  const json::Json page = root_contract<ToolSearchPage>();
  EXPECT_EQ(page["required"], json::Json::array({"catalogue_revision", "items", "matching_operations"}));
  EXPECT_EQ(page["$defs"]["ToolSummary"]["required"],
            json::Json::array(
                {"operation", "tool_name", "domain", "description", "use_when", "effect", "related_operations"}));
  EXPECT_EQ(page["$defs"]["ToolSummary"]["properties"]["input_schema"], true);
  EXPECT_EQ(root_contract<ToolDomains>()["$defs"]["ToolDomain"]["required"],
            json::Json::array({"id", "description", "operation_count"}));

  ToolSearchPage written{
      "rev", {ToolSummary{"memos.list", "memos_list", "memos", "d", "u", Effect::Read, {}, {}}}, std::nullopt, 1};
  EXPECT_EQ(json::to_text(written),
            R"({"catalogue_revision":"rev","items":[{"operation":"memos.list","tool_name":"memos_list",)"
            R"("domain":"memos","description":"d","use_when":"u","effect":"read","related_operations":[]}],)"
            R"("next_cursor":null,"matching_operations":1})");
  EXPECT_EQ(json::to_text(ToolDomains{"rev", {}}), R"({"catalogue_revision":"rev","items":[]})");
  test_support::expect_round_trip(written);
  test_support::expect_round_trip(ToolDomains{"r", {ToolDomain{"memos", "d", 3}}});
  test_support::expect_round_trip(ToolSearchRequest{"q", "memos", Effect::Execute, 4, "c", 0});
}

}  // namespace
}  // namespace quillet::application_api_types
