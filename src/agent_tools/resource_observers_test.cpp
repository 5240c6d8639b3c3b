#include "agent_tools/resource_observers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec_io.h"
#include "core/text.h"
#include "documents/conflicts/editing_conflicts.h"

namespace quillet::agent_tools {
namespace {

constexpr const char* kRecoveryId = "123e4567-e89b-42d3-a456-426614174000";

Json parse(const std::string& text) { return Json::parse(text); }

// An observation as one line: kind, identity, owner, current revision, label, lifecycle.
std::string summary(const ResourceObservation& o) {
  auto text = [](const std::optional<std::string>& v) { return v ? *v : std::string("-"); };
  std::string lifecycle = "-";
  if (o.lifecycle) lifecycle = *o.lifecycle == MemoLifecycle::Draft ? "draft" : "saved";
  return core::concat({core::json::Codec<ResourceKind>::name(o.kind), " ", o.identity, " owner=", text(o.owner),
                       " rev=", text(o.revision(RevisionRole::Current)), " label=", text(o.label),
                       " life=", lifecycle});
}

std::vector<std::string> summaries(const ResourceObservations& list) {
  std::vector<std::string> out;
  for (const auto& o : list) out.push_back(summary(o));
  return out;
}

using Reader = void (*)(ResourceObservations&, const Json&);

struct ReaderCase {
  std::string name;
  Reader reader;
  std::string input;
  std::vector<std::string> observed;
};

TEST(ResourceObservers, ReadersAppendWhatTheResultShows) {
  const std::vector<ReaderCase> cases = {
      {"empty identity", &observe_memo, R"({"memo_id":"","revision":"r"})", {}},
      {"not an object", &observe_memo, R"(["m"])", {}},
      {"empty revision", &observe_memo, R"({"memo_id":"m","revision":"","title":"T"})",
       {"memo m owner=- rev=- label=T life=-"}},
      {"memo lifecycle", &observe_memo, R"({"memo_id":"m","revision":"r","lifecycle":"draft"})",
       {"memo m owner=- rev=r label=- life=draft"}},
      {"lifecycle matched exactly", &observe_memo, R"({"memo_id":"m","revision":"r","lifecycle":"Draft"})",
       {"memo m owner=- rev=r label=- life=-"}},
      {"plan without target", &observe_plan,
       R"({"plan_id":"p","memo_id":"m","revision":"pr","owner_revision":"mr","title":"Plan"})",
       {"plan p owner=m rev=pr label=Plan life=-", "memo m owner=- rev=mr label=- life=-"}},
      {"plan with target", &observe_plan,
       R"({"plan_id":"p","memo_id":"m","revision":"pr","target":{"selection_id":"s","revision":"sr"}})",
       {"plan p owner=m rev=pr label=- life=-", "memo m owner=- rev=- label=- life=-",
        "selection s owner=m rev=sr label=- life=-"}},
      {"selection", &observe_selection,
       R"({"memo_id":"m","selection_id":"s","revision":"sr","selected_text":"  words  ",)"
       R"("messages":[{"id":"c1"},{"text":"no id"}],"plan_ids":["p1",7]})",
       {"memo m owner=- rev=sr label=- life=-", "selection s owner=m rev=sr label=words life=-",
        "comment_message c1 owner=m rev=sr label=- life=-", "plan p1 owner=m rev=- label=- life=-"}},
      {"view scope", &observe_view_scope, R"({"scope_id":"v","revision":"r","label":"Main"})",
       {"view_scope v owner=- rev=r label=Main life=-"}},
      {"job", &observe_job, R"({"job_id":"j","revision":"r"})", {"job j owner=- rev=r label=- life=-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceObservations list;
    c.reader(list, parse(c.input));
    EXPECT_EQ(summaries(list), c.observed);
  }
}

TEST(ResourceObservers, OtherRevisionRolesAndOwnerDroppedWithoutIdentity) {
  ResourceObservations list;
  observe_resource(list, ResourceKind::Tag,
                   parse(R"({"tag_id":"t","revision":"r","assignments_revision":"a","draft_revision":"d",)"
                         R"("base_revision":""})"),
                   "tag_id", "revision", std::nullopt);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].revision(RevisionRole::Assignments), "a");
  EXPECT_EQ(list[0].revision(RevisionRole::Draft), "d");
  EXPECT_EQ(list[0].revision(RevisionRole::Base), std::nullopt);
  EXPECT_EQ(list[0].revision(RevisionRole::Options), std::nullopt);
  observe_resource(list, ResourceKind::Plan, parse(R"({"plan_id":7})"), "plan_id", "revision", "m");
  EXPECT_EQ(list.size(), 1u);
}

TEST(ResourceObservers, DisplayLabels) {
  const std::string ninety_six(96, 'a');
  struct LabelCase {
    ResourceKind kind;
    Json value;
    std::optional<std::string> label;
  };
  const std::vector<LabelCase> cases = {
      {ResourceKind::Memo, {{"title", " \u00a0 both ends \u3000"}}, "both ends"},
      {ResourceKind::Memo, {{"title", ninety_six + "bcde"}}, ninety_six + "\u2026"},
      {ResourceKind::Memo, {{"title", ninety_six}}, ninety_six},
      {ResourceKind::Memo, {{"title", ""}, {"name", "N"}}, "N"},
      {ResourceKind::Memo, {{"title", "   "}}, ""},
      {ResourceKind::Selection, {{"title", "T"}, {"selected_text", "S"}}, "S"},
      {ResourceKind::Plan, {{"name", "N"}, {"selection_text", "P"}}, "P"},
      {ResourceKind::ViewScope, {{"title", "T"}, {"label", "L"}}, "L"},
      {ResourceKind::Job, {{"label", "L"}}, std::nullopt},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(resource_display_label(cases[k].value, cases[k].kind), cases[k].label);
  }
  // 100 two-byte characters keep 96 of them, not 96 bytes.
  std::string accents;
  for (int k = 0; k < 100; ++k) accents += "\u00e9";
  const auto label = resource_display_label(Json{{"title", accents}}, ResourceKind::Memo);
  ASSERT_TRUE(label.has_value());
  EXPECT_EQ(*label, accents.substr(0, 192) + "\u2026");
}

TEST(ResourceObservers, Payloads) {
  ResourceObservations list;
  observe_view_scope(list, parse(R"({"scope_id":"v","screen":"navigation"})"));
  observe_view_scope(list, parse(R"({"scope_id":"w","screen":"Navigation"})"));
  observe_view_scope(list, parse(R"({"scope_id":"x"})"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].payload, parse(R"({"screen":"navigation"})"));
  EXPECT_EQ(list[1].payload, std::nullopt);
  EXPECT_EQ(list[2].payload, std::nullopt);

  list.clear();
  observe_job(list, parse(R"({"job_id":"j","state":{"running":null},"kind":"analysis","report_available":true,)"
                          R"("pinned":true,"control_available":"yes","result":"text","task_input":null,)"
                          R"("request_context":{}})"));
  observe_job(list, parse(R"({"job_id":"k","state":"Running","result":null})"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].payload, parse(R"({"state":{"running":null},"kind":"analysis","report_available":true,)"
                                   R"("task_input_available":false,"request_context_available":true})"));
  EXPECT_EQ(list[1].payload, parse(R"({"analysis_result_available":false})"));
}

// A conflict whose variants v0, v1, ... carry one attachment each; `empty_id` names a variant without an id.
Json conflict_with_variants(int count, int empty_id = -1) {
  Json value = {{"conflict_id", "c"}, {"revision", "r"}, {"variants", Json::array()}};
  for (int k = 0; k < count; ++k) {
    const std::string id = k == empty_id ? "" : "v" + std::to_string(k);
    value["variants"].push_back({{"variant_id", id},
                                 {"source", "local"},
                                 {"label", "L"},
                                 {"version", "ver"},
                                 {"verified", true},
                                 {"truncated", false},
                                 {"mergeable", false},
                                 {"body_bytes", 0},
                                 {"body_digest", "d"},
                                 {"metadata_bytes", nullptr},
                                 {"metadata_digest", nullptr},
                                 {"attachment_count", 1}});
  }
  return value;
}

std::vector<std::string> listed_variant_ids(const Json& payload) {
  std::vector<std::string> ids;
  for (const Json& entry : payload.at("variants_with_attachments")) ids.push_back(entry.at("variant_id"));
  return ids;
}

TEST(ResourceObservers, ConflictPayload) {
  ResourceObservations list;
  observe_conflict(list, conflict_with_variants(10));
  ASSERT_EQ(list.size(), 1u);
  ASSERT_TRUE(list[0].payload.has_value());
  EXPECT_EQ(list[0].payload->at("attachment_variant_count"), 10);
  EXPECT_EQ(list[0].payload->at("omitted_attachment_variant_count"), 2);
  EXPECT_EQ(listed_variant_ids(*list[0].payload),
            (std::vector<std::string>{"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7"}));
  EXPECT_EQ(list[0].payload->at("variants_with_attachments").at(0),
            parse(R"({"attachment_count":1,"variant_id":"v0"})"));

  // A variant without a usable id is passed over: the ninth is listed in its place.
  list.clear();
  observe_conflict(list, conflict_with_variants(10, 3));
  EXPECT_EQ(listed_variant_ids(*list[0].payload),
            (std::vector<std::string>{"v0", "v1", "v2", "v4", "v5", "v6", "v7", "v8"}));
  EXPECT_EQ(list[0].payload->at("omitted_attachment_variant_count"), 2);

  // The owner is left out when its resource id is longer than 256 bytes; its kind is kept as `source`.
  list.clear();
  Json owned = conflict_with_variants(0);
  owned["source"] = "changed_copies";
  owned["owner"] = {{"kind", "memo"}, {"resource_id", std::string(300, 'm')}};
  observe_conflict(list, owned);
  EXPECT_EQ(list[0].payload, parse(R"({"source":"changed_copies","attachment_variant_count":0,)"
                                   R"("omitted_attachment_variant_count":0,"variants_with_attachments":[]})"));
  owned["owner"]["resource_id"] = "m1";
  owned.erase("variants");
  list.clear();
  observe_conflict(list, owned);
  EXPECT_EQ(list[0].payload, parse(R"({"source":"changed_copies","owner":{"kind":"memo","resource_id":"m1"}})"));

  // Nothing that decodes: no payload.
  list.clear();
  observe_conflict(list, parse(R"({"conflict_id":"c","source":"Previous","variants":{}})"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].payload, std::nullopt);
}

TEST(ResourceObservers, EditorSessionPayloadAndEditingConflict) {
  const std::string id = documents::editing_conflict_id("m1", kRecoveryId);
  auto draft = [&](bool conflict, const Json& conflict_id) {
    Json value = parse(R"({"editor_session_id":"e","draft_revision":"d","base_revision":"","scope":"memo-modal",)"
                       R"("dirty":true,"offset":0,"total_bytes":0,"truncated":false})");
    value["editing_conflict"] = conflict;
    value["editing_conflict_id"] = conflict_id;
    return value;
  };
  const auto payload = editor_session_payload(draft(true, id), EditorSessionRecord::DraftSnapshot);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(*payload, (Json{{"dirty", true}, {"editing_conflict", true}, {"draft_revision", "d"},
                            {"editing_conflict_id", id}}));
  ResourceObservations list;
  observe_editing_conflict(list, payload);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(summary(list[0]), core::concat({"conflict ", id, " owner=- rev=- label=- life=-"}));

  struct IdentityCase {
    std::string name;
    Json value;
    std::optional<Json> conflict_id;  // the payload's editing_conflict_id, when there
  };
  const std::vector<IdentityCase> cases = {
      {"not in conflict", draft(false, id), std::nullopt},
      {"null identity", draft(false, nullptr), Json(nullptr)},
      {"invalid identity", draft(true, documents::editing_conflict_id("m1", "R")), std::nullopt},
      {"other prefix", draft(true, "conflict:" + id.substr(8)), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = editor_session_payload(c.value, EditorSessionRecord::DraftSnapshot);
    ASSERT_TRUE(p.has_value());
    if (c.conflict_id) EXPECT_EQ(p->at("editing_conflict_id"), *c.conflict_id);
    else EXPECT_FALSE(p->contains("editing_conflict_id"));
    ResourceObservations none;
    observe_editing_conflict(none, p);
    EXPECT_TRUE(none.empty());
  }
  // A key the record does not know: no payload.
  Json unknown = draft(true, id);
  unknown["extra"] = 1;
  EXPECT_EQ(editor_session_payload(unknown, EditorSessionRecord::DraftSnapshot), std::nullopt);
  // An operation result's status and revisions; a revision longer than 256 bytes is left out.
  const auto result = editor_session_payload(
      Json{{"operation_id", "o"}, {"status", "saved"}, {"editor_session_id", "e"}, {"draft_revision", "d"},
           {"base_revision", std::string(257, 'b')}, {"persisted_revision", nullptr}, {"dirty", false}},
      EditorSessionRecord::OperationResult);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, (Json{{"status", "saved"}, {"draft_revision", "d"}, {"persisted_revision", nullptr},
                           {"dirty", false}}));
}

TEST(ResourceObservers, SmallLookups) {
  EXPECT_EQ(resource_kind_from_name(parse(R"({"kind":"queue_task"})")), ResourceKind::QueueTask);
  EXPECT_EQ(resource_kind_from_name(parse(R"({"kind":"conflict"})")), ResourceKind::Conflict);
  for (const char* refused : {R"({"kind":"shared_folder"})", R"({"kind":"shared_folder_move"})",
                              R"({"kind":"editor_session"})", R"({"kind":"Memo"})", R"({"kind":2})", "[]"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(resource_kind_from_name(parse(refused)), std::nullopt);
  }
  EXPECT_TRUE(task_id_is(parse(R"({"task_id":"t1"})"), "t1"));
  EXPECT_FALSE(task_id_is(parse(R"({"task_id":"t1"})"), "t"));
  EXPECT_FALSE(task_id_is(parse(R"({"task_id":1})"), "1"));
  EXPECT_EQ(nonempty_string_at(parse(R"({"a":""})"), "a"), std::nullopt);
  EXPECT_EQ(nonempty_string_at(parse(R"({"a":"x"})"), "a"), "x");
}

TEST(ResourceObservers, LinkEndpointsKeyIsTheSameEitherWay) {
  struct LinkCase {
    std::string left;
    std::string right;
    std::optional<std::string> key;
  };
  const std::vector<LinkCase> cases = {
      {R"({"memo_id":"b"})", R"({"memo_id":"a","selection_id":"s"})", R"([["a","s"],["b",null]])"},
      {R"({"memo_id":"a","selection_id":"s"})", R"({"memo_id":"a"})", R"([["a",null],["a","s"]])"},
      {R"({"memo_id":"a","selection_id":"t"})", R"({"memo_id":"a","selection_id":"s"})", R"([["a","s"],["a","t"]])"},
      {R"({"memo_id":"ab"})", R"({"memo_id":"a","selection_id":7})", R"([["a",null],["ab",null]])"},
      {R"({"memo_id":""})", R"({"memo_id":"q\""})", R"([["",null],["q\"",null]])"},
      {R"({"memo_id":1})", R"({"memo_id":"a"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left + " " + c.right);
    EXPECT_EQ(link_endpoints_key(parse(c.left), parse(c.right)), c.key);
    EXPECT_EQ(link_endpoints_key(parse(c.right), parse(c.left)), c.key);
  }
}

TEST(ResourceObservers, WrittenLabelNeedsAnAssignmentsRevision) {
  const Json written = parse(R"({"label":{"label_id":"l","revision":"r","name":"n","color":null,)"
                             R"("assigned_memo_count":2,"assignments_revision":"a"}})");
  const auto label = written_label_snapshot(written, ResourceKind::Category);
  ASSERT_TRUE(label.has_value());
  EXPECT_EQ(label->first, ResourceKind::Category);
  EXPECT_EQ(label->second.assignments_revision, "a");
  Json unassigned = written;
  unassigned["label"]["assignments_revision"] = "";
  EXPECT_EQ(written_label_snapshot(unassigned, ResourceKind::Tag), std::nullopt);
  EXPECT_EQ(written_label_snapshot(parse("{}"), ResourceKind::Tag), std::nullopt);
}

}  // namespace
}  // namespace quillet::agent_tools
