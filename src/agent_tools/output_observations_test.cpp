#include "agent_tools/output_observations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agent_tools/resource_observers.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "documents/conflicts/editing_conflicts.h"

namespace quillet::agent_tools {
namespace {

namespace api = application_api_types;
using api::ResultKind;

constexpr const char* kEditingRecoveryId = "123e4567-e89b-42d3-a456-426614174000";

// An observation as one line: kind and identity, then only the fields that are set.
std::string observation_line(const ResourceObservation& o) {
  std::string line = core::concat({core::json::Codec<ResourceKind>::name(o.kind), " ", o.identity});
  const auto add = [&](std::string_view name, const std::optional<std::string>& value) {
    if (value) line = core::concat({line, " ", name, "=", *value});
  };
  add("owner", o.owner);
  constexpr std::string_view kRoleNames[] = {"cur", "opt", "asg", "imp", "draft", "base"};
  for (std::size_t role = 0; role < kRevisionRoleCount; ++role) add(kRoleNames[role], o.revisions[role]);
  add("label", o.label);
  add("link", o.link_endpoints);
  if (o.lifecycle) line = core::concat({line, *o.lifecycle == MemoLifecycle::Draft ? " draft" : " saved"});
  if (o.payload) line = core::concat({line, " payload=", o.payload->dump()});
  if (o.historical) line = core::concat({line, " cancel_only"});
  return line;
}

std::vector<std::string> observation_lines(const ResourceObservations& list) {
  std::vector<std::string> lines;
  for (const auto& o : list) lines.push_back(observation_line(o));
  return lines;
}

api::OperationDescriptor descriptor_of(ResultKind kind, std::string id = "x.read",
                                       std::optional<ResourceKind> resource = std::nullopt) {
  api::OperationDescriptor descriptor;
  descriptor.id = std::move(id);
  descriptor.result_kind = kind;
  descriptor.result_resource_kind = resource;
  return descriptor;
}

struct OutputCase {
  std::string name;
  api::OperationDescriptor descriptor;
  std::string output;
  std::vector<std::string> expected;
};

void expect_output_cases(const std::vector<OutputCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceObservations list;
    observe_output_resources(c.descriptor, Json::parse(c.output), list);
    EXPECT_EQ(observation_lines(list), c.expected);
  }
}

TEST(OutputObservations, ReadsEachResultKindGroup) {
  const std::string long_title(120, 't');
  const std::string cut_label = core::concat({std::string(96, 't'), "\u2026"});
  expect_output_cases({
      {"kind without extraction", descriptor_of(ResultKind::ExportJob),
       R"({"memo_id":"m","job_id":"j","items":[{"memo_id":"m"}]})", {}},
      {"assistant chat", descriptor_of(ResultKind::AssistantMutation), R"({"chat_id":"c","revision":"r","title":"T"})",
       {"assistant_chat c cur=r label=T"}},
      {"assistant chats", descriptor_of(ResultKind::AssistantChats),
       R"({"items":[{"chat_id":"c1"},{"chat_id":""},{"chat_id":"c2","revision":"r"}]})",
       {"assistant_chat c1", "assistant_chat c2 cur=r"}},
      {"assistant messages", descriptor_of(ResultKind::AssistantMessages), R"({"chat":{"chat_id":"c"}})",
       {"assistant_chat c"}},
      {"assistant voice text", descriptor_of(ResultKind::AssistantVoiceText),
       R"({"voice":{"voice_id":"v","revision":"r"}})", {"assistant_voice v cur=r"}},
      {"memo page skips items without identity", descriptor_of(ResultKind::MemoPage),
       core::concat({R"({"items":[{"memo_id":"m1","revision":"r1","title":"  )", long_title,
                     R"(  "},{"memo_id":""},{"title":"x"},7,{"memo_id":"m2","lifecycle":"draft"}]})"}),
       {core::concat({"memo m1 cur=r1 label=", cut_label}), "memo m2 draft"}},
      {"memo page with items not an array", descriptor_of(ResultKind::MemoPage), R"({"items":{"memo_id":"m"}})", {}},
      {"semantic search", descriptor_of(ResultKind::SemanticSearch), R"({"items":[{"memo":{"memo_id":"m"}},{}]})",
       {"memo m"}},
      {"document", descriptor_of(ResultKind::Document), R"({"memo":{"memo_id":"m","title":"T"}})",
       {"memo m label=T"}},
      {"label without declared kind", descriptor_of(ResultKind::Label), R"({"label_id":"l","revision":"r"})", {}},
      {"label of a tag read", descriptor_of(ResultKind::Label, "tags.get", ResourceKind::Tag),
       R"({"label_id":"l","revision":"r","name":"N","assignments_revision":"a"})", {"tag l cur=r asg=a label=N"}},
      {"label page of categories", descriptor_of(ResultKind::LabelPage, "categories.list", ResourceKind::Category),
       R"({"items":[{"label_id":"l"}]})", {"category l"}},
      {"folder page", descriptor_of(ResultKind::FolderPage), R"({"items":[{"folder_id":"f","name":"F"}]})",
       {"folder f label=F"}},
      {"folder contents take the entry revision", descriptor_of(ResultKind::FolderContents),
       R"({"folder":{"folder_id":"f0","revision":"r0"},"items":[{"item":{"memo_id":"m","title":"M","revision":"x"},)"
       R"("revision":"r1"},{"item":{"folder_id":"f1","name":"F"},"revision":"r2"},{"item":"m","revision":"r"}]})",
       {"folder f0 cur=r0", "memo m cur=r1 label=M", "folder f1 cur=r2 label=F"}},
      {"shared folders", descriptor_of(ResultKind::SharedFolders),
       R"({"active_moves":[{"move_id":"mv","generation":"g"}],"folders":[{"id":"s","revision":"r","name":"S"}],)"
       R"("memos":[{"memo_id":"m","revision":"rm"}]})",
       {"shared_folder_move mv cur=g", "shared_folder s cur=r label=S", "memo m cur=rm"}},
      {"shared folder placement", descriptor_of(ResultKind::SharedFolderPlacement),
       R"({"move_id":"mv","generation":"g","memos":[{"memo_id":"m"}]})", {"shared_folder_move mv cur=g", "memo m"}},
      {"folder delete impact", descriptor_of(ResultKind::FolderDeleteImpact),
       R"({"folder_id":"f","revision":"r","impact_revision":"i"})", {"folder f cur=r imp=i"}},
      {"folder delete impact without folder", descriptor_of(ResultKind::FolderDeleteImpact),
       R"({"revision":"r","impact_revision":"i"})", {}},
      {"memo delete impact", descriptor_of(ResultKind::MemoDeleteImpact),
       R"({"impact_revision":"i","sources":[{"memo":{"memo_id":"m","revision":"r"}},{"memo":{}},{"memo":{"memo_id":"n"}}]})",
       {"memo m cur=r imp=i", "memo n imp=i"}},
      {"memo delete impact with an empty impact revision", descriptor_of(ResultKind::MemoDeleteImpact),
       R"({"impact_revision":"","sources":[{"memo":{"memo_id":"m"}}]})", {"memo m"}},
      {"links", descriptor_of(ResultKind::Links),
       R"({"items":[{"link_id":"l","revision":"r","left":{"memo_id":"b","selection_id":"s","revision":"rb"},)"
       R"("right":{"memo_id":"a","revision":"ra"}}]})",
       {R"(link l cur=r link=[["a",null],["b","s"]])", "memo b cur=rb", "selection s owner=b cur=rb",
        "memo a cur=ra"}},
      {"reference", descriptor_of(ResultKind::Reference),
       R"({"memo":{"memo_id":"m"},"plan":{"plan_id":"p","memo_id":"m","owner_revision":"o"},"report":{"report_id":"rp"}})",
       {"memo m", "plan p owner=m", "memo m cur=o", "report rp"}},
      {"reference page", descriptor_of(ResultKind::ReferencePage),
       R"({"memo":{"memo_id":"m"},"items":[{"owner":{"kind":"memo","memo_id":"a","title":"A"},"revision":"ra"},)"
       R"({"owner":{"kind":"agent","report_id":"rp","memo_id":"a"},"revision":"rr"},)"
       R"({"owner":{"kind":"other","memo_id":"z"},"revision":"rz"}]})",
       {"memo m", "memo a cur=ra label=A", "report rp owner=a cur=rr"}},
      {"memo neighbors", descriptor_of(ResultKind::MemoNeighbors),
       R"({"memo":{"memo_id":"m"},"parent":{"folder_id":"f"},"items":[{"item":{"memo_id":"n"},"revision":"rn"},)"
       R"({"item":{"folder_id":"g"},"revision":"rg"}]})",
       {"memo m", "folder f", "memo n cur=rn", "folder g cur=rg"}},
      {"fragment link", descriptor_of(ResultKind::FragmentLink),
       R"({"status":"committed","source":{"memo_id":"a","selection_id":"s"},"target":{"memo_id":"b"},)"
       R"("link":{"link_id":"l","left":{"memo_id":"a","selection_id":"s"},"right":{"memo_id":"b"}}})",
       {"memo a", "selection s owner=a", "memo b", R"(link l link=[["a","s"],["b",null]])"}},
      {"fragment link not committed", descriptor_of(ResultKind::FragmentLink),
       R"({"status":"pending","source":{"memo_id":"a"},"link":{"link_id":"l"}})", {}},
      {"selection page", descriptor_of(ResultKind::SelectionPage),
       R"({"items":[{"selection_id":"s","memo_id":"m","selected_text":"quote"}]})",
       {"memo m", "selection s owner=m label=quote"}},
      {"plan options", descriptor_of(ResultKind::PlanOptions),
       R"({"plan_id":"p","revision":"r","memo_id":"m","owner_revision":"o"})", {"plan p owner=m opt=r", "memo m cur=o"}},
      {"report messages", descriptor_of(ResultKind::ReportMessages), R"({"report_id":"rp","revision":"r"})",
       {"report rp cur=r"}},
      {"report mutation", descriptor_of(ResultKind::ReportMutation),
       R"({"status":"committed","report":{"report_id":"rp"}})", {"report rp"}},
      {"report mutation not committed", descriptor_of(ResultKind::ReportMutation),
       R"({"status":"Committed","report":{"report_id":"rp"}})", {}},
      {"job page", descriptor_of(ResultKind::JobPage), R"({"items":[{"job_id":"j"}]})", {"job j"}},
      {"job with report", descriptor_of(ResultKind::Job),
       R"({"job_id":"j","state":"completed","kind":"agent","report_available":true,"report_id":"rp",)"
       R"("report_revision":"rr","task_input":{"job_id":"j","revision":"ti"}})",
       {R"(job j payload={"kind":"agent","report_available":true,"state":"completed","task_input_available":true})",
        "report rp cur=rr", "task_input j cur=ti"}},
      {"job whose report is not available", descriptor_of(ResultKind::Job),
       R"({"job_id":"j","state":"completed","kind":"agent","report_available":"true","report_id":"rp"})",
       {R"(job j payload={"kind":"agent","state":"completed"})"}},
      {"capture", descriptor_of(ResultKind::Capture),
       R"({"capture":{"capture_id":"c","revision":"r","audio_input":{"revision":"ai"},)"
       R"("queue_task":{"task_id":"t","expected_revision":"e"}}})",
       {"capture c cur=r", "processing_input c cur=ai", "queue_task t cur=e"}},
      {"capture with input revision not a string", descriptor_of(ResultKind::Capture),
       R"({"capture":{"capture_id":"c","audio_input":{"revision":3}}})", {"capture c"}},
      {"finished processing keeps a cancel-only reference", descriptor_of(ResultKind::Processing),
       R"({"processing_id":"p","revision":"r","phase":"completed","queue_task":null,)"
       R"("cancellation_reference":{"task_id":"p","expected_revision":"e"},"input_text":{"revision":"it"},)"
       R"("input_media":{"revision":"im"}})",
       {"processing p cur=r", "queue_task p cur=e cancel_only", "processing_input p cur=it",
        "processing_input p cur=im"}},
      {"running processing", descriptor_of(ResultKind::Processing),
       R"({"processing_id":"p","phase":"completed","queue_task":{"task_id":"q","expected_revision":"e"},)"
       R"("cancellation_reference":{"task_id":"p","expected_revision":"e"}})",
       {"processing p", "queue_task q cur=e"}},
      {"processing reference naming another task", descriptor_of(ResultKind::Processing),
       R"({"processing_id":"p","phase":"failed","cancellation_reference":{"task_id":"q"}})", {"processing p"}},
      {"processing still running without queue task", descriptor_of(ResultKind::Processing),
       R"({"processing_id":"p","phase":"running","cancellation_reference":{"task_id":"p"}})", {"processing p"}},
      {"processing output", descriptor_of(ResultKind::ProcessingOutput), R"({"session_id":"s","revision":"r"})",
       {"processing_output s cur=r"}},
      {"model resources", descriptor_of(ResultKind::ModelResources),
       R"({"items":[{"slot_id":"s","call_holder":{"task_id":"t1","expected_revision":"e1"},"claim_holder":null},)"
       R"({"slot_id":"u","claim_holder":{"task_id":"t2"}}]})",
       {"model_slot s", "queue_task t1 cur=e1", "model_slot u", "queue_task t2"}},
      {"queue page", descriptor_of(ResultKind::QueuePage), R"({"items":[{"task_id":"t","revision":"r"}]})",
       {"queue_task t cur=r"}},
      {"completed analysis", descriptor_of(ResultKind::Analysis),
       R"({"status":"completed","sources":[{"memo_id":"m","revision":"r"}]})", {"memo m cur=r"}},
      {"running analysis", descriptor_of(ResultKind::Analysis), R"({"status":"running","sources":[{"memo_id":"m"}]})",
       {}},
      {"notification page", descriptor_of(ResultKind::NotificationPage),
       R"({"items":[{"notification_id":"n","memo_id":"m","title":"N"},{"notification_id":"o","memo_id":""}]})",
       {"notification n owner=m label=N", "notification o"}},
      {"attachment page: memo by owner revision has no label", descriptor_of(ResultKind::AttachmentPage),
       R"({"memo_id":"m","owner_revision":"o","title":"T","items":[{"attachment_id":"a","memo_id":"m","name":"A"}]})",
       {"memo m cur=o", "attachment a owner=m label=A"}},
      {"drawing scene", descriptor_of(ResultKind::DrawingScene),
       R"({"attachment":{"attachment_id":"a","revision":"r","memo_id":"m","owner_revision":"o"}})",
       {"attachment a owner=m cur=r", "memo m cur=o"}},
      {"upload", descriptor_of(ResultKind::Upload), R"({"upload_id":"u"})", {"upload u"}},
      {"job input read", descriptor_of(ResultKind::JobInputRead), R"({"input":{"job_id":"j","revision":"r"}})",
       {"task_input j cur=r"}},
      {"list rows", descriptor_of(ResultKind::ListRows),
       R"({"scope":{"scope_id":"s"},"items":[{"source":{"memo_id":"m","expected_revision":"e","title":"T"},)"
       R"("notification":{"notification_id":"n","expected_revision":"en"}}]})",
       {"list_scope s", "memo m cur=e", "notification n owner=m cur=en"}},
      {"list choices", descriptor_of(ResultKind::ListChoices), R"({"scope":{"scope_id":"s","revision":"r"}})",
       {"list_scope s cur=r"}},
      {"views", descriptor_of(ResultKind::Views), R"({"items":[{"scope_id":"v","label":"Main"}]})",
       {"view_scope v label=Main"}},
      {"visible document", descriptor_of(ResultKind::VisibleDocument),
       R"({"scope":{"scope_id":"v"},"memo_id":"m","base_revision":"b","title":"T"})",
       {"view_scope v", "memo m cur=b base=b"}},
      {"recovery text", descriptor_of(ResultKind::RecoveryText),
       R"({"recovery":{"recovery_id":"r","memo_id":"m","revision":"rv"}})", {"recovery r owner=m cur=rv"}},
      {"conflict preview", descriptor_of(ResultKind::ConflictPreview),
       R"({"observed_conflicts":[{"conflict_id":"c1"},{"conflict_id":"c2","revision":"r"}]})",
       {"conflict c1", "conflict c2 cur=r"}},
      {"conflict resolution skips kinds it cannot back", descriptor_of(ResultKind::ConflictResolution),
       R"({"resources":[{"kind":"memo","resource_id":"m","revision":"r"},{"kind":"editor_session","resource_id":"e"},)"
       R"({"kind":"shared_folder","resource_id":"s"},{"kind":"shared_folder_move","resource_id":"v"},)"
       R"({"kind":"nonsense","resource_id":"x"},{"kind":"attachment","resource_id":"a"}]})",
       {"memo m cur=r", "attachment a"}},
  });
}

TEST(OutputObservations, ReadsCommittedMutations) {
  const auto update_tag = descriptor_of(ResultKind::Mutation, "tags.update");
  const std::string tag_label = R"("label":{"label_id":"t","revision":"r2","name":"N","color":null,)"
                                R"("assigned_memo_count":1,"assignments_revision":"a2"})";
  expect_output_cases({
      {"memo, selection, memos and owned resources", descriptor_of(ResultKind::Mutation, "memos.update"),
       R"({"status":"committed","memo":{"memo_id":"m","revision":"r"},)"
       R"("selection":{"selection_id":"s","memo_id":"m","revision":"rs"},"memos":[{"memo_id":"n"}],)"
       R"("resources":[{"kind":"plan","resource_id":"p","revision":"rp"},{"kind":"folder","resource_id":"f"},)"
       R"({"kind":"editor_session","resource_id":"e"},{"kind":"unknown","resource_id":"u"},)"
       R"({"kind":"shared_folder_move","resource_id":"v"}]})",
       {"memo m cur=r", "memo m cur=rs", "selection s owner=m cur=rs", "memo n", "plan p owner=m cur=rp", "folder f"}},
      {"not committed", descriptor_of(ResultKind::Mutation, "memos.update"),
       R"({"status":"accepted","memo":{"memo_id":"m"},"memos":[{"memo_id":"n"}]})", {}},
      {"tag update with the label's revision", update_tag,
       core::concat({R"({"status":"committed",)", tag_label,
                     R"(,"resources":[{"kind":"tag","resource_id":"t","revision":"r2"}]})"}),
       {"tag t cur=r2 asg=a2"}},
      {"tag update with another revision", update_tag,
       core::concat({R"({"status":"committed",)", tag_label,
                     R"(,"resources":[{"kind":"tag","resource_id":"t","revision":"r1"}]})"}),
       {"tag t cur=r1"}},
      {"category write names no tag", descriptor_of(ResultKind::Mutation, "categories.create"),
       core::concat({R"({"status":"committed",)", tag_label,
                     R"(,"resources":[{"kind":"tag","resource_id":"t","revision":"r2"}]})"}),
       {"tag t cur=r2"}},
      {"label of another operation", descriptor_of(ResultKind::Mutation, "tags.delete"),
       core::concat({R"({"status":"committed",)", tag_label,
                     R"(,"resources":[{"kind":"tag","resource_id":"t","revision":"r2"}]})"}),
       {"tag t cur=r2"}},
  });
}

TEST(OutputObservations, ReadsEditorSessionsAndTheirConflicts) {
  const std::string conflict_id = documents::editing_conflict_id("m", kEditingRecoveryId);
  const auto editor = [&](std::string_view session, bool conflict) {
    Json value = Json::parse(R"({"draft_revision":"d","base_revision":"b","scope":"memo-modal","dirty":false,)"
                             R"("offset":0,"total_bytes":0,"truncated":false})");
    value["editor_session_id"] = session;
    value["editing_conflict"] = conflict;
    value["editing_conflict_id"] = conflict ? Json(conflict_id) : Json(nullptr);
    return value;
  };
  const Json draft = {{"memo_id", "m"}, {"persisted_revision", "p"}, {"title", "T"},
                      {"editors", {editor("e1", true), editor("e2", false), 5}}};
  const std::string facts = R"({"base_revision":"b","dirty":false,"draft_revision":"d","editing_conflict":)";
  expect_output_cases({
      {"draft with two editors", descriptor_of(ResultKind::EditorDraft), draft.dump(),
       {"memo m cur=p",
        core::concat({"editor_session e1 owner=m draft=d base=b payload=", facts, R"(true,"editing_conflict_id":")",
                      conflict_id, R"("})"}),
        core::concat({"conflict ", conflict_id}),
        core::concat({"editor_session e2 owner=m draft=d base=b payload=", facts,
                      R"(false,"editing_conflict_id":null})"})}},
      {"operation result", descriptor_of(ResultKind::EditorOperation),
       R"({"operation_id":"o","status":"saved","editor_session_id":"e","draft_revision":"d","base_revision":"b",)"
       R"("persisted_revision":null,"dirty":false})",
       {R"(editor_session e draft=d base=b payload={"base_revision":"b","dirty":false,"draft_revision":"d",)"
        R"("persisted_revision":null,"status":"saved"})"}},
      {"operation result that does not decode", descriptor_of(ResultKind::EditorOperation),
       R"({"editor_session_id":"e","revision":"r"})", {"editor_session e cur=r"}},
  });
}

TEST(OutputObservations, ReceiptObservesTheCurrentMove) {
  const std::string receipt =
      R"({"operation_id":"o","memo_ids":["m"],"state":"pending_sync","routing_revision":3,"placement_revision":"p",)"
      R"("memos":[["m",["f"],["f"]]],"completed_folder_ids":[],"pending_folder_ids":["f"],"editor_delivery":"pending")";
  expect_output_cases({
      {"current effect", descriptor_of(ResultKind::Receipt),
       core::concat({receipt, R"(,"current_effect":["mv","g","moving",[],["f"]]})"}), {"shared_folder_move mv cur=g"}},
      {"no current effect", descriptor_of(ResultKind::Receipt), core::concat({receipt, "}"}), {}},
      {"not a receipt", descriptor_of(ResultKind::Receipt),
       R"({"current_effect":{"move_id":"mv","generation":"g"}})", {}},
  });
}

TEST(OutputObservations, KeepsEarlierRecordsInPlace) {
  ResourceObservations list;
  observe_resource(list, ResourceKind::Folder, Json{{"folder_id", "f"}, {"revision", "r"}}, "folder_id", "revision",
                   std::nullopt);
  observe_output_resources(descriptor_of(ResultKind::FolderDeleteImpact), Json{{"impact_revision", "i"}}, list);
  observe_output_resources(descriptor_of(ResultKind::Memo), Json{{"memo_id", "m"}}, list);
  EXPECT_EQ(observation_lines(list), (std::vector<std::string>{"folder f cur=r", "memo m"}));
}

struct CollectCase {
  std::string name;
  api::OperationDescriptor descriptor;
  Json result;
  std::vector<std::string> expected;
};

// A committed memo write of memo "m" titled "  Title  ", with `members` added beside the common ones.
Json committed_memo_write(const std::string& members) {
  api::MutationResult result;
  result.operation_id = "o";
  result.status = "committed";
  api::MutationMemo memo;
  memo.memo_id = "m";
  memo.revision = "r";
  memo.title = "  Title  ";
  result.memo = std::move(memo);
  Json value = core::json::to_value(result);
  value.update(Json::parse(members));
  return value;
}

TEST(OutputObservations, CollectsResultObservationsWithWrittenLabels) {
  const auto memo_write = descriptor_of(ResultKind::Mutation, "memos.update");
  const std::vector<CollectCase> cases = {
      {"mutation that does not decode", memo_write,
       Json::parse(R"({"status":"committed","memo":{"memo_id":"m","title":"T"}})"), {}},
      {"mutation that is not an object", memo_write, Json::array({Json{{"memo_id", "m"}}}), {}},
      {"written memo takes its title, another memo keeps its own", memo_write,
       committed_memo_write(R"({"memos":[{"memo_id":"n","title":"Own"}],)"
                            R"("resources":[{"kind":"memo","resource_id":"m","revision":"r2"},)"
                            R"({"kind":"memo","resource_id":"n","revision":"r3"}]})"),
       {"memo m cur=r label=Title saved", "memo n label=Own", "memo m cur=r2 label=Title", "memo n cur=r3"}},
      {"written tag takes the label's name", descriptor_of(ResultKind::Mutation, "tags.update"),
       committed_memo_write(R"({"label":{"label_id":"t","name":"Urgent"},)"
                            R"("resources":[{"kind":"tag","resource_id":"t","revision":"r2"},)"
                            R"({"kind":"category","resource_id":"t","revision":"r2"},)"
                            R"({"kind":"tag","resource_id":"u","revision":"r2"}]})"),
       {"memo m cur=r label=Title saved", "tag t cur=r2 label=Urgent", "category t cur=r2 label=Urgent",
        "tag u cur=r2"}},
      {"written selection, plan and folder", memo_write,
       committed_memo_write(R"({"selection":{"selection_id":"s","selected_text":"quote"},)"
                            R"("plan":{"plan_id":"p","selection_text":"  chosen  ","title":"Plan"},)"
                            R"("folder":{"folder_id":"other","name":"F"},)"
                            R"("resources":[{"kind":"selection","resource_id":"s","revision":"rs"},)"
                            R"({"kind":"plan","resource_id":"p","revision":"rp"},)"
                            R"({"kind":"folder","resource_id":"f","revision":"rf"}]})"),
       {"memo m cur=r label=Title saved", "selection s label=quote", "selection s owner=m cur=rs label=quote",
        "plan p owner=m cur=rp label=chosen", "folder f cur=rf"}},
      {"other result kinds keep the extraction's labels", descriptor_of(ResultKind::Memo),
       Json::parse(R"({"memo_id":"m","title":"T","memo":{"memo_id":"m","title":"Other"}})"), {"memo m label=T"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(observation_lines(collect_result_observations(c.descriptor, c.result)), c.expected);
  }
}

}  // namespace
}  // namespace quillet::agent_tools
