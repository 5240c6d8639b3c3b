#include "agent_task/interp/completion_facts.h"

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::agent_task::interp {
namespace {

namespace api = application_api_types;

Json facts_json(const std::string& text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : Json();
}

api::AnalysisSource source_ref(std::string memo, std::string revision, api::TextLayer layer = api::TextLayer::Source) {
  return api::AnalysisSource{std::move(memo), std::move(revision), layer};
}

TEST(SourceReferenceSets, OrderRepeatsAndDigestText) {
  using api::TextLayer;
  struct Case {
    const char* name;
    std::vector<api::AnalysisSource> references;
    std::string text;  // the digested text
  };
  const Case cases[] = {
      {"empty", {}, "[]"},
      {"one", {source_ref("m1", "r7")}, R"([["m1","r7","\"source\""]])"},
      {"repeats count once", {source_ref("m1", "r7"), source_ref("m1", "r7")}, R"([["m1","r7","\"source\""]])"},
      {"processed before source",
       {source_ref("m1", "r1"), source_ref("m1", "r1", TextLayer::Processed)},
       R"([["m1","r1","\"processed\""],["m1","r1","\"source\""]])"},
      {"revisions by bytes",
       {source_ref("m", "r9"), source_ref("m", "r10")},
       R"([["m","r10","\"source\""],["m","r9","\"source\""]])"},
      {"memo ids first, a prefix before its extensions",
       {source_ref("mb", "a"), source_ref("m", "z")},
       R"([["m","z","\"source\""],["mb","a","\"source\""]])"},
      {"escapes as the JSON writer writes them", {source_ref("a\"b\\c\n", "r")}, R"([["a\"b\\c\n","r","\"source\""]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceReferenceSet set = source_reference_set(c.references);
    EXPECT_EQ(source_reference_digest(set), core::sha256_hex(c.text));
  }
  const SourceReferenceSet set = source_reference_set({source_ref("m", "r", TextLayer::Processed)});
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(std::get<2>(*set.begin()), "\"processed\"");
  EXPECT_EQ(std::get<2>(*source_reference_set({source_ref("m", "r")}).begin()).size(), 8u);
}

TEST(OrganisationPostconditions, MemoAndFolderValuesAndResourceTests) {
  api::MemoSnapshot memo;
  memo.memo_id = "m1";
  memo.revision = "r1";
  memo.title = "T";
  memo.source = "not written";
  memo.lifecycle = api::Lifecycle::Draft;
  memo.tag_ids = {"t2", "t1"};
  memo.category_ids = {"c1"};
  memo.pinned = true;
  api::MemoSnapshot saved = memo;
  saved.lifecycle = api::Lifecycle::Saved;
  saved.parent_folder_id = "f1";
  saved.pinned = false;
  const auto values = memo_postcondition_values(std::vector{memo, saved});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(core::json::write_compact(values[0]),
            R"({"category_ids":["c1"],"lifecycle":"draft","memo_id":"m1","parent_folder_id":null,"pinned":true,)"
            R"("revision":"r1","tag_ids":["t2","t1"],"title":"T"})");
  EXPECT_EQ(values[1]["lifecycle"], "saved");
  EXPECT_EQ(values[1]["parent_folder_id"], "f1");
  EXPECT_TRUE(memo_postcondition_values({}).empty());

  api::FolderSnapshot folder;
  folder.folder_id = "f1";
  folder.revision = "fr";
  const auto folders = folder_snapshot_values(std::vector{folder});
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], core::json::to_value(folder));

  const std::vector<api::ResourceVersion> resources = {
      {"m1", "r1", "memo"}, {"f1", "fr", "folder"}, {"m2", "r2", "Memo"}, {"x", "r", "memos"}, {"s", "r", "selection"}};
  struct Case {
    const char* kind;
    const char* id;
    const char* revision;
    bool found;
  };
  const Case cases[] = {
      {"memo", "m1", "r1", true},    {"folder", "f1", "fr", true}, {"memo", "m1", "r2", false},
      {"folder", "m1", "r1", false}, {"memo", "m2", "r2", false},  {"Memo", "m2", "r2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.id + " " + c.revision);
    EXPECT_EQ(has_resource_version(resources, c.kind, c.id, c.revision), c.found);
  }
  EXPECT_EQ(count_memo_and_folder_resources(resources), 2u);
  EXPECT_EQ(count_memo_and_folder_resources({}), 0u);
}

TEST(ResultKindNames, EveryKindInDeclarationOrder) {
  const std::vector<std::string> names = {"assistant_chat",
                                          "assistant_chats",
                                          "assistant_messages",
                                          "assistant_text",
                                          "assistant_mutation",
                                          "assistant_voice",
                                          "assistant_voices",
                                          "assistant_voice_text",
                                          "assistant_voice_mutation",
                                          "capabilities",
                                          "app_identity",
                                          "tool_domains",
                                          "tool_search",
                                          "help_search",
                                          "help_read",
                                          "schema",
                                          "receipt",
                                          "operation_result_read",
                                          "job_result_read",
                                          "memo",
                                          "memo_page",
                                          "memo_count",
                                          "semantic_search",
                                          "document",
                                          "validation",
                                          "mutation",
                                          "label",
                                          "label_page",
                                          "folder",
                                          "folder_page",
                                          "folder_contents",
                                          "shared_folders",
                                          "shared_folder_placement",
                                          "folder_delete_impact",
                                          "memo_delete_impact",
                                          "links",
                                          "reference",
                                          "reference_page",
                                          "memo_neighbors",
                                          "fragment_link",
                                          "selection",
                                          "selection_page",
                                          "plan",
                                          "plan_page",
                                          "occurrences",
                                          "memo_options",
                                          "plan_options",
                                          "report",
                                          "report_page",
                                          "report_text",
                                          "report_messages",
                                          "report_mutation",
                                          "report_deletion",
                                          "editor_draft",
                                          "editor_operation",
                                          "job",
                                          "job_page",
                                          "job_submission",
                                          "capture",
                                          "capture_acceptance",
                                          "processing",
                                          "processing_page",
                                          "processing_acceptance",
                                          "processing_text",
                                          "processing_output",
                                          "processing_output_page",
                                          "model_resources",
                                          "model_resource_acceptance",
                                          "model_resource_operation",
                                          "queue_task",
                                          "queue_page",
                                          "queue_control",
                                          "analysis",
                                          "notification_page",
                                          "notification",
                                          "notification_mutation",
                                          "attachment_page",
                                          "attachment_read",
                                          "drawing_scene",
                                          "upload",
                                          "job_input_read",
                                          "export",
                                          "export_read",
                                          "export_job",
                                          "export_job_page",
                                          "export_release",
                                          "list_scopes",
                                          "list_rows",
                                          "list_choices",
                                          "list_selection_operation",
                                          "views",
                                          "view",
                                          "view_operation",
                                          "visible_document",
                                          "screen_capture",
                                          "app_context",
                                          "request_context_read",
                                          "recovery",
                                          "recovery_page",
                                          "recovery_text",
                                          "recovery_discard",
                                          "conflict",
                                          "conflict_page",
                                          "conflict_text",
                                          "conflict_attachments",
                                          "conflict_asset",
                                          "conflict_preview",
                                          "conflict_resolution"};
  ASSERT_EQ(names.size(), 108u);
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(result_kind_to_value(static_cast<api::ResultKind>(k)), Json(names[k]));
  }
  EXPECT_NE(result_kind_to_value(api::ResultKind::MemoPage), result_kind_to_value(api::ResultKind::SemanticSearch));
}

// ---- Committed bodies ------------------------------------------------------------------------------------------

struct BodyStep {
  std::string tool = "documents_replace";
  std::string out;
  std::string memo_id;
  std::string revision = "r2";
  std::string markdown;
  std::string layer_arg;  // "": no text_layer argument
  std::string proof_layer = "source";
  std::string digest;  // "": the Markdown's own
  std::uint64_t version = 1;
  std::int64_t byte_delta = 0;
  bool extra_proof_member = false;
  std::string status = "committed";
};

Json body_args(const BodyStep& s) {
  Json args{{"markdown", s.markdown}, {"memo_id", s.memo_id}};
  if (!s.layer_arg.empty()) args["text_layer"] = s.layer_arg;
  return args;
}

Json body_result(const BodyStep& s) {
  Json proof{{"revision", s.revision},
             {"content_digest", s.digest.empty() ? core::sha256_hex(s.markdown) : s.digest},
             {"version", s.version},
             {"text_layer", s.proof_layer},
             {"byte_count", static_cast<std::uint64_t>(static_cast<std::int64_t>(s.markdown.size()) + s.byte_delta)}};
  if (s.extra_proof_member) proof["extra"] = 1;
  return Json{{"memo", {{"memo_id", s.memo_id}, {"revision", s.revision}}},
              {"body_commit_proof", proof},
              {"status", s.status},
              {"operation_id", "op"},
              {"affected_ids", Json::array({s.memo_id})}};
}

struct BodyRun {
  std::vector<StepRecord> steps;
  Scope scope;
  std::map<std::string, std::string> revisions;

  void add(const BodyStep& s) {
    StepRecord step;
    step.kind = ToolStep{s.tool};
    step.out = s.out;
    step.args = body_args(s);
    step.result_full = body_result(s);
    ScopeVar var;
    var.source = ToolSource{s.tool};
    var.value = step.result_full;
    scope.vars[s.out] = var;
    revisions[s.memo_id] = s.revision;
    steps.push_back(std::move(step));
  }
};

std::vector<std::string> body_outputs(const std::vector<CommittedBody>& bodies) {
  std::vector<std::string> names;
  for (const auto& b : bodies) names.emplace_back(b.output_name);
  return names;
}

TEST(CommittedBodies, OnlyProvenBodiesNewestFirst) {
  struct Case {
    const char* name;
    std::vector<BodyStep> steps;
    std::vector<std::string> outputs;
    std::uint64_t charged;
  };
  const auto step = [](std::string out, std::string memo) {
    BodyStep s;
    s.out = std::move(out);
    s.memo_id = std::move(memo);
    s.markdown = "body of " + s.memo_id;  // 10 bytes for "m1"
    return s;
  };
  const auto with = [&](std::string out, std::string memo, auto change) {
    BodyStep s = step(std::move(out), std::move(memo));
    change(s);
    return s;
  };
  const std::vector<Case> cases = {
      {"one proven body", {step("a", "m1")}, {"a"}, 10},
      {"newer step of the same memo layer wins", {step("a", "m1"), step("b", "m1")}, {"b"}, 20},
      {"other layers are other bodies",
       {step("a", "m1"), with("b", "m1", [](BodyStep& s) { s.layer_arg = s.proof_layer = "processed"; })},
       {"b", "a"},
       20},
      {"digest mismatch charged but not reported",
       {with("a", "m1", [](BodyStep& s) { s.digest = std::string(64, '0'); })},
       {},
       10},
      {"a sixth proof member", {with("a", "m1", [](BodyStep& s) { s.extra_proof_member = true; })}, {}, 0},
      {"proof version 2", {with("a", "m1", [](BodyStep& s) { s.version = 2; })}, {}, 0},
      {"byte count one off", {with("a", "m1", [](BodyStep& s) { s.byte_delta = 1; })}, {}, 0},
      {"not committed", {with("a", "m1", [](BodyStep& s) { s.status = "accepted"; })}, {}, 0},
      {"layer argument that disagrees", {with("a", "m1", [](BodyStep& s) { s.layer_arg = "processed"; })}, {}, 0},
      {"create tools write the source layer",
       {with("a", "m1", [](BodyStep& s) { s.tool = "memos_create"; })},
       {"a"},
       10},
      {"a dotted tool name is no tool", {with("a", "m1", [](BodyStep& s) { s.tool = "documents.replace"; })}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyRun run;
    for (const BodyStep& s : c.steps) run.add(s);
    std::uint64_t budget = 1000;
    const auto bodies = collect_committed_body_texts(run.steps, run.scope, run.revisions, budget);
    EXPECT_EQ(body_outputs(bodies), c.outputs);
    EXPECT_EQ(1000 - budget, c.charged);
  }
}

TEST(CommittedBodies, LimitsOfCountTextAndRecords) {
  BodyRun nine;
  for (int k = 0; k < 9; ++k) {
    BodyStep s;
    s.out = "o" + std::to_string(k);
    s.memo_id = "m" + std::to_string(k);
    s.markdown = "x";
    nine.add(s);
  }
  std::uint64_t nine_budget = 100;
  EXPECT_EQ(body_outputs(collect_committed_body_texts(nine.steps, nine.scope, nine.revisions, nine_budget)),
            (std::vector<std::string>{"o8", "o7", "o6", "o5", "o4", "o3", "o2", "o1"}));

  for (std::size_t size : {8192u, 8193u}) {
    SCOPED_TRACE(size);
    BodyRun run;
    BodyStep s;
    s.out = "a";
    s.memo_id = "m";
    s.markdown = std::string(size, 'b');
    run.add(s);
    std::uint64_t big = 1u << 20;
    const auto bodies = collect_committed_body_texts(run.steps, run.scope, run.revisions, big);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].markdown_bytes, size);
    EXPECT_EQ(bodies[0].markdown.has_value(), size == 8192u);
    EXPECT_EQ(bodies[0].proof.byte_count, size);
  }

  BodyRun run;
  BodyStep s;
  s.out = "a";
  s.memo_id = "m1";
  s.markdown = "body";
  run.add(s);
  std::uint64_t budget = 3;  // less than the Markdown
  EXPECT_TRUE(collect_committed_body_texts(run.steps, run.scope, run.revisions, budget).empty());
  EXPECT_EQ(budget, 3u);
  budget = 100;
  run.revisions["m1"] = "newer";
  EXPECT_TRUE(collect_committed_body_texts(run.steps, run.scope, run.revisions, budget).empty());
  run.revisions["m1"] = "r2";
  run.scope.vars["a"].value["status"] = "changed since";
  EXPECT_TRUE(collect_committed_body_texts(run.steps, run.scope, run.revisions, budget).empty());
  run.scope.vars["a"].value = run.steps[0].result_full;
  run.steps[0].error = "failed";
  EXPECT_TRUE(collect_committed_body_texts(run.steps, run.scope, run.revisions, budget).empty());
}

TEST(CompletionProbes, ConflictingBodyReads) {
  std::vector<api::OperationDescriptor> catalogue(2);
  catalogue[0].id = "documents.get";
  catalogue[0].tool_name = "documents_get";
  catalogue[0].result_kind = api::ResultKind::Document;
  catalogue[1].id = "memos.get";
  catalogue[1].tool_name = "memos_get";
  catalogue[1].result_kind = api::ResultKind::Memo;
  api::BodyPreservationProof proof;
  proof.before_revision = "r1";
  proof.content_digest = "d";
  proof.byte_count = 5;
  const auto read = [](const char* tool, const char* value) {
    ScopeVar var;
    var.source = ToolSource{tool};
    var.value = facts_json(value);
    return var;
  };
  struct Case {
    const char* name;
    ScopeVar var;
    bool conflict;
  };
  const Case cases[] = {
      {"same bytes", read("documents_get", R"({"memo":{"memo_id":"m","revision":"r1"},"text_layer":"source",
         "byte_count":5,"content_digest":"d"})"),
       false},
      {"another digest", read("documents_get", R"({"memo":{"memo_id":"m","revision":"r1"},"text_layer":"source",
         "byte_count":5,"content_digest":"e"})"),
       true},
      {"another byte count", read("documents_get", R"({"memo":{"memo_id":"m","revision":"r1"},"text_layer":"source",
         "byte_count":6,"content_digest":"d"})"),
       true},
      {"another revision", read("documents_get", R"({"memo":{"memo_id":"m","revision":"r2"},"text_layer":"source",
         "byte_count":6,"content_digest":"e"})"),
       false},
      {"another layer", read("documents_get", R"({"memo":{"memo_id":"m","revision":"r1"},"text_layer":"processed",
         "byte_count":6,"content_digest":"e"})"),
       false},
      {"not a document read", read("memos_get", R"({"memo":{"memo_id":"m","revision":"r1"},"text_layer":"source",
         "byte_count":6,"content_digest":"e"})"),
       false},
      {"a byte count that is no count", read("documents_get", R"({"memo":{"memo_id":"m","revision":"r1"},
         "text_layer":"source","byte_count":-1,"content_digest":"e"})"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<std::string, ScopeVar> vars = {{"read", c.var}};
    const std::vector<std::string> names = {"missing", "read"};
    EXPECT_EQ(has_conflicting_body_read(names, vars, "m", proof, "source", catalogue), c.conflict);
  }
}

TEST(CompletionProbes, SelectionsStringsAndPairKeyedMaps) {
  const Json resources = facts_json(R"([{"kind":"memo","resource_id":"s1","revision":"r1"},
    {"kind":"selection","resource_id":"s2","revision":"r2"},"s1",{"kind":"selection","resource_id":"s1"}])");
  const std::vector<Json> values(resources.begin(), resources.end());
  EXPECT_FALSE(has_selection_version(values, "s1", "r1"));
  EXPECT_TRUE(has_selection_version(values, "s2", "r2"));
  EXPECT_FALSE(has_selection_version(values, "s2", "r1"));
  EXPECT_TRUE(json_array_has_string(values, "s1"));
  EXPECT_FALSE(json_array_has_string(values, "s2"));

  const std::set<PairKey> reported = {{"m1", "source"}};
  EXPECT_TRUE(contains_pair_key(reported, "m1", "source"));
  EXPECT_FALSE(contains_pair_key(reported, "m1", "processed"));
  const std::map<PairKey, int> found = {{{"a", "b"}, 1}, {{"ab", ""}, 2}};
  ASSERT_NE(find_by_pair_key(found, "ab", ""), nullptr);
  EXPECT_EQ(*find_by_pair_key(found, "ab", ""), 2);
  EXPECT_EQ(find_by_pair_key(found, "a", "bb"), nullptr);

  std::map<PairKey, ConfirmableFact> facts = {
      {{"s1", "m"}, {"x", "1", "first"}},  {{"s2", "m"}, {"y", "wrong", "second"}},
      {{"s0", "m"}, {"x", "1", "zeroth"}}, {{"s3", "m"}, {"missing", "1", "third"}},
      {{"s4", "m"}, {"y", "2", "fourth"}},
  };
  const std::map<std::string, std::string> lookup = {{"x", "1"}, {"y", "2"}};
  std::vector<std::string> yielded;
  while (auto fact = next_confirmed_entry(facts, lookup)) yielded.push_back(fact->fact.get<std::string>());
  EXPECT_EQ(yielded, (std::vector<std::string>{"zeroth", "first", "fourth"}));
  EXPECT_TRUE(facts.empty());
}

TEST(CompletionProbes, SelectionWrapper) {
  using api::ExactSelectionTarget;
  using api::RangeSelectionTarget;
  using core::ErrorCode;
  constexpr const char* kSourceRefusal =
      "Selection source or comment is malformed, overlapping, or outside editable inline content";
  const std::string source = "Run `make all` now.\n\n```\ncode\n```\n\nSee [this]{#s0 .memo-annotation} here.\n";
  struct Case {
    const char* name;
    api::SelectionTarget target;
    std::string id;
    std::optional<std::string> comment;
    std::string expected;  // the annotated source, or the error's message
    ErrorCode code = ErrorCode::ValidationFailed;
  };
  const Case cases[] = {
      {"a quote found once", ExactSelectionTarget{"now"}, "s1", std::nullopt,
       "Run `make all` [now]{#s1 .memo-annotation}.\n\n```\ncode\n```\n\nSee [this]{#s0 .memo-annotation} here.\n"},
      {"a range with a comment", RangeSelectionTarget{0, 14}, "s1", "a \"note\"",
       "[Run `make all`]{#s1 .memo-annotation data-comment=\"a \\\"note\\\"\"} now.\n\n```\ncode\n```\n\n"
       "See [this]{#s0 .memo-annotation} here.\n"},
      {"an empty quote is refused as it is", ExactSelectionTarget{""}, "s1", std::nullopt,
       "Selection quote must be nonempty", ErrorCode::InvalidArgument},
      {"an absent quote is refused as it is", ExactSelectionTarget{"make it"}, "s1", std::nullopt,
       "Selection quote was not found in the selected source"},
      {"an ambiguous quote is refused as it is", ExactSelectionTarget{"e"}, "s1", std::nullopt,
       "Selection quote must occur exactly once; choose the intended versioned UTF-8 range"},
      {"a range off the text is refused as it is", RangeSelectionTarget{0, 999}, "s1", std::nullopt,
       "Selection range must be nonempty and respect UTF-8 boundaries", ErrorCode::InvalidArgument},
      {"a quote that splits a code span", ExactSelectionTarget{"make"}, "s1", std::nullopt, kSourceRefusal},
      {"a quote inside a fenced block", ExactSelectionTarget{"code"}, "s1", std::nullopt, kSourceRefusal},
      {"a quote inside an existing selection", ExactSelectionTarget{"this"}, "s1", std::nullopt, kSourceRefusal},
      {"a range of white space only", RangeSelectionTarget{19, 21}, "s1", std::nullopt, kSourceRefusal},
      {"an id with a full stop", ExactSelectionTarget{"now"}, "s.1", std::nullopt, kSourceRefusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string_view> comment;
    if (c.comment) comment = *c.comment;
    auto annotated = annotate_selection_target(source, c.target, c.id, comment);
    if (annotated) {
      EXPECT_EQ(*annotated, c.expected);
    } else {
      EXPECT_EQ(annotated.error().message, c.expected);
      EXPECT_EQ(annotated.error().code, c.code);
      EXPECT_FALSE(annotated.error().retryable);
    }
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
