#include "agent_tools/output_observations.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "agent_tools/resource_observers.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/shared_folders/shared_folder_operation_status.h"
#include "core/json/codec_io.h"

namespace quillet::agent_tools {

namespace json = core::json;
namespace api = application_api_types;

namespace {

using api::ResultKind;
using Kind = ResourceKind;

// Calls `visit` with each element of the array `value[key]`; anything but an array visits nothing.
template <class Visit>
void each_element(const Json& value, std::string_view key, Visit&& visit) {
  const Json& member = member_or_null(value, key);
  if (!member.is_array()) return;
  for (const Json& element : member) visit(element);
}

// Whether `value[key]` is a string equal, byte for byte, to `text`.
bool member_text_is(const Json& value, std::string_view key, std::string_view text) {
  const Json& member = member_or_null(value, key);
  return member.is_string() && member.get_ref<const std::string&>() == text;
}

bool is_committed(const Json& output) { return member_text_is(output, "status", "committed"); }

// observe_resource with the revision under "revision" and no owner, the form most outputs use.
void observe_plain(ResourceObservations& list, Kind kind, const Json& value, std::string_view identity_key) {
  observe_resource(list, kind, value, identity_key, "revision", std::nullopt);
}

// Observes `value` with the owner read from `owner_source[owner_key]` (absent when not a non-empty string).
void observe_owned(ResourceObservations& list, Kind kind, const Json& value, std::string_view identity_key,
                   std::string_view revision_key, const Json& owner_source, std::string_view owner_key) {
  observe_resource(list, kind, value, identity_key, revision_key, nonempty_string_at(owner_source, owner_key));
}

// The record appended since `before`, when the last call appended one.
ResourceObservation* appended_since(ResourceObservations& list, std::size_t before) {
  return list.size() > before ? &list[before] : nullptr;
}

// A copy of `entry[item_key]` that carries the entry's revision: paged entries keep the revision beside the item.
Json with_entry_revision(const Json& entry, std::string_view item_key) {
  Json copy = member_or_null(entry, item_key);
  if (copy.is_object()) copy["revision"] = member_or_null(entry, "revision");
  return copy;
}

// A link, with the canonical key of its `left` and `right` endpoints.
void observe_link(ResourceObservations& list, const Json& link) {
  const std::size_t before = list.size();
  observe_plain(list, Kind::Link, link, "link_id");
  if (auto* record = appended_since(list, before)) {
    record->link_endpoints = link_endpoints_key(member_or_null(link, "left"), member_or_null(link, "right"));
  }
}

// A link endpoint: its memo, then its selection owned by that memo.
void observe_link_endpoint(ResourceObservations& list, const Json& endpoint) {
  observe_memo(list, endpoint);
  observe_owned(list, Kind::Selection, endpoint, "selection_id", "revision", endpoint, "memo_id");
}

void observe_receipt(ResourceObservations& list, const Json& output) {
  auto receipt = json::decode_value<api::SharedFolderOperationStatus>(output);
  if (!receipt || !receipt->current_effect) return;
  const Json effect = json::to_value(*receipt->current_effect);
  observe_resource(list, Kind::SharedFolderMove, effect, "move_id", "generation", std::nullopt);
}

// The kind of label a tag or category write names, by the operation's id.
std::optional<Kind> written_label_kind(std::string_view operation_id) {
  if (operation_id == "tags.create" || operation_id == "tags.update") return Kind::Tag;
  if (operation_id == "categories.create" || operation_id == "categories.update") return Kind::Category;
  return std::nullopt;
}

bool owned_by_written_memo(Kind kind) {
  return kind == Kind::Selection || kind == Kind::CommentMessage || kind == Kind::Plan || kind == Kind::Attachment;
}

void observe_mutation(ResourceObservations& list, const api::OperationDescriptor& descriptor, const Json& output) {
  if (!is_committed(output)) return;
  observe_memo(list, member_or_null(output, "memo"));
  if (const Json& selection = member_or_null(output, "selection"); selection.is_object()) {
    observe_selection(list, selection);
  }
  each_element(output, "memos", [&](const Json& memo) { observe_memo(list, memo); });
  std::optional<std::pair<Kind, api::LabelSnapshot>> label;
  if (auto kind = written_label_kind(descriptor.id)) label = written_label_snapshot(output, *kind);
  const auto memo_owner = nonempty_string_at(member_or_null(output, "memo"), "memo_id");
  each_element(output, "resources", [&](const Json& item) {
    const auto kind = resource_kind_from_name(item);
    if (!kind) return;
    auto owner = owned_by_written_memo(*kind) ? memo_owner : std::nullopt;
    observe_resource(list, *kind, item, "resource_id", "revision", std::move(owner));
    // The label write reports the new assignments revision only in its label; it belongs to the resource
    // observed at the label's own identity and revision.
    if (!label || *kind != label->first || list.empty()) return;
    ResourceObservation& last = list.back();
    if (last.kind == label->first && last.identity == label->second.label_id &&
        last.revision(RevisionRole::Current) == label->second.revision) {
      last.revision(RevisionRole::Assignments) = label->second.assignments_revision;
    }
  });
}

// An editor session with its facts, then the editing conflict those facts name.
void observe_editor(ResourceObservations& list, const Json& editor, std::optional<std::string> owner,
                    EditorSessionRecord record) {
  const std::size_t before = list.size();
  observe_resource(list, Kind::EditorSession, editor, "editor_session_id", "revision", std::move(owner));
  auto facts = editor_session_payload(editor, record);
  if (auto* observed = appended_since(list, before); observed && facts) observed->payload = facts;
  observe_editing_conflict(list, facts);
}

void observe_editor_draft(ResourceObservations& list, const Json& output) {
  observe_resource(list, Kind::Memo, output, "memo_id", "persisted_revision", std::nullopt);
  each_element(output, "editors", [&](const Json& editor) {
    observe_editor(list, editor, nonempty_string_at(output, "memo_id"), EditorSessionRecord::DraftSnapshot);
  });
}

void observe_job_output(ResourceObservations& list, const Json& output) {
  observe_job(list, output);
  const Json& report_available = member_or_null(output, "report_available");
  if (member_text_is(output, "state", "completed") && member_text_is(output, "kind", "agent") &&
      report_available.is_boolean() && report_available.get<bool>()) {
    observe_resource(list, Kind::Report, output, "report_id", "report_revision", std::nullopt);
  }
  observe_plain(list, Kind::TaskInput, member_or_null(output, "task_input"), "job_id");
}

// The input of a run, observed under the run's identity when `input` carries a string revision.
void observe_run_input(ResourceObservations& list, const Json& run, std::string_view identity_key,
                       const Json& input) {
  const Json& revision = member_or_null(input, "revision");
  if (!revision.is_string()) return;
  const Json entry = {{std::string(identity_key), member_or_null(run, identity_key)}, {"revision", revision}};
  observe_plain(list, Kind::ProcessingInput, entry, identity_key);
}

void observe_capture_output(ResourceObservations& list, const Json& output) {
  const Json& capture = member_or_null(output, "capture");
  observe_plain(list, Kind::Capture, capture, "capture_id");
  observe_run_input(list, capture, "capture_id", member_or_null(capture, "audio_input"));
  observe_resource(list, Kind::QueueTask, member_or_null(capture, "queue_task"), "task_id", "expected_revision",
                   std::nullopt);
}

bool is_finished_phase(const Json& output) {
  for (std::string_view phase : {"failed", "interrupted", "cancelled", "completed"}) {
    if (member_text_is(output, "phase", phase)) return true;
  }
  return false;
}

void observe_processing_output(ResourceObservations& list, const Json& output) {
  observe_plain(list, Kind::Processing, output, "processing_id");
  const Json& queue_task = member_or_null(output, "queue_task");
  observe_resource(list, Kind::QueueTask, queue_task, "task_id", "expected_revision", std::nullopt);
  // A finished run stays cancellable by its reference, but the reference backs no other operation.
  const Json& processing_id = member_or_null(output, "processing_id");
  const Json& reference = member_or_null(output, "cancellation_reference");
  if (queue_task.is_null() && is_finished_phase(output) && processing_id.is_string() &&
      task_id_is(reference, processing_id.get_ref<const std::string&>())) {
    const std::size_t before = list.size();
    observe_resource(list, Kind::QueueTask, reference, "task_id", "expected_revision", std::nullopt);
    for (std::size_t i = before; i < list.size(); ++i) list[i].historical = true;
  }
  for (std::string_view input : {"input_text", "input_media"}) {
    observe_run_input(list, output, "processing_id", member_or_null(output, input));
  }
}

void observe_conflict_resolution(ResourceObservations& list, const Json& output) {
  each_element(output, "resources", [&](const Json& item) {
    if (auto kind = resource_kind_from_name(item)) observe_plain(list, *kind, item, "resource_id");
  });
}

void observe_folder_contents(ResourceObservations& list, const Json& output) {
  observe_plain(list, Kind::Folder, member_or_null(output, "folder"), "folder_id");
  each_element(output, "items", [&](const Json& entry) {
    const Json item = with_entry_revision(entry, "item");
    observe_plain(list, Kind::Memo, item, "memo_id");
    observe_plain(list, Kind::Folder, item, "folder_id");
  });
}

void observe_reference_page(ResourceObservations& list, const Json& output) {
  observe_memo(list, member_or_null(output, "memo"));
  each_element(output, "items", [&](const Json& entry) {
    const Json& owner = member_or_null(entry, "owner");
    const Json copy = with_entry_revision(entry, "owner");
    if (member_text_is(owner, "kind", "memo")) observe_memo(list, copy);
    else if (member_text_is(owner, "kind", "agent")) {
      observe_owned(list, Kind::Report, copy, "report_id", "revision", owner, "memo_id");
    }
  });
}

void observe_memo_neighbors(ResourceObservations& list, const Json& output) {
  observe_memo(list, member_or_null(output, "memo"));
  observe_plain(list, Kind::Folder, member_or_null(output, "parent"), "folder_id");
  each_element(output, "items", [&](const Json& entry) {
    const Json item = with_entry_revision(entry, "item");
    observe_memo(list, item);
    observe_plain(list, Kind::Folder, item, "folder_id");
  });
}

void observe_fragment_link(ResourceObservations& list, const Json& output) {
  if (!is_committed(output)) return;
  observe_link_endpoint(list, member_or_null(output, "source"));
  observe_link_endpoint(list, member_or_null(output, "target"));
  observe_link(list, member_or_null(output, "link"));
}

void observe_plan_options(ResourceObservations& list, const Json& output) {
  const std::size_t before = list.size();
  observe_plan(list, output);
  for (std::size_t i = before; i < list.size(); ++i) {
    if (list[i].kind != Kind::Plan) continue;
    list[i].revision(RevisionRole::Options) = std::exchange(list[i].revision(RevisionRole::Current), std::nullopt);
  }
}

void observe_folder_delete_impact(ResourceObservations& list, const Json& output) {
  const std::size_t before = list.size();
  observe_plain(list, Kind::Folder, output, "folder_id");
  if (auto* folder = appended_since(list, before)) {
    folder->revision(RevisionRole::Impact) = nonempty_string_at(output, "impact_revision");
  }
}

void observe_memo_delete_impact(ResourceObservations& list, const Json& output) {
  each_element(output, "sources", [&](const Json& source) {
    const std::size_t before = list.size();
    observe_memo(list, member_or_null(source, "memo"));
    if (auto* memo = appended_since(list, before)) {
      memo->revision(RevisionRole::Impact) = nonempty_string_at(output, "impact_revision");
    }
  });
}

void observe_links(ResourceObservations& list, const Json& output) {
  each_element(output, "items", [&](const Json& item) {
    observe_link(list, item);
    observe_link_endpoint(list, member_or_null(item, "left"));
    observe_link_endpoint(list, member_or_null(item, "right"));
  });
}

void observe_model_resources(ResourceObservations& list, const Json& output) {
  each_element(output, "items", [&](const Json& item) {
    observe_plain(list, Kind::ModelSlot, item, "slot_id");
    for (std::string_view holder : {"call_holder", "claim_holder"}) {
      observe_resource(list, Kind::QueueTask, member_or_null(item, holder), "task_id", "expected_revision",
                       std::nullopt);
    }
  });
}

void observe_list_rows(ResourceObservations& list, const Json& output) {
  observe_plain(list, Kind::ListScope, member_or_null(output, "scope"), "scope_id");
  each_element(output, "items", [&](const Json& item) {
    const Json& source = member_or_null(item, "source");
    observe_resource(list, Kind::Memo, source, "memo_id", "expected_revision", std::nullopt);
    observe_owned(list, Kind::Notification, member_or_null(item, "notification"), "notification_id",
                  "expected_revision", source, "memo_id");
  });
}

void observe_shared_folders(ResourceObservations& list, const Json& output) {
  each_element(output, "active_moves", [&](const Json& move) {
    observe_resource(list, Kind::SharedFolderMove, move, "move_id", "generation", std::nullopt);
  });
  each_element(output, "folders", [&](const Json& folder) { observe_plain(list, Kind::SharedFolder, folder, "id"); });
  each_element(output, "memos", [&](const Json& memo) { observe_plain(list, Kind::Memo, memo, "memo_id"); });
}

void observe_attachment(ResourceObservations& list, const Json& attachment) {
  observe_owned(list, Kind::Attachment, attachment, "attachment_id", "revision", attachment, "memo_id");
}

// Observes `value` owned by its own `memo_id`.
void observe_memo_owned(ResourceObservations& list, Kind kind, const Json& value, std::string_view identity_key) {
  observe_owned(list, kind, value, identity_key, "revision", value, "memo_id");
}

}  // namespace

void observe_output_resources(const api::OperationDescriptor& descriptor, const Json& out,
                              ResourceObservations& list) {
  const auto each_item = [&](auto&& visit) { each_element(out, "items", visit); };
  const auto plain_items = [&](Kind kind, std::string_view identity_key) {
    each_item([&](const Json& item) { observe_plain(list, kind, item, identity_key); });
  };
  const auto at = [&](std::string_view key) -> const Json& { return member_or_null(out, key); };
  switch (descriptor.result_kind) {
    case ResultKind::AssistantChat:
    case ResultKind::AssistantMutation: observe_plain(list, Kind::AssistantChat, out, "chat_id"); break;
    case ResultKind::AssistantChats: plain_items(Kind::AssistantChat, "chat_id"); break;
    case ResultKind::AssistantMessages: observe_plain(list, Kind::AssistantChat, at("chat"), "chat_id"); break;
    case ResultKind::AssistantVoice: observe_plain(list, Kind::AssistantVoice, out, "voice_id"); break;
    case ResultKind::AssistantVoices: plain_items(Kind::AssistantVoice, "voice_id"); break;
    case ResultKind::AssistantVoiceText: observe_plain(list, Kind::AssistantVoice, at("voice"), "voice_id"); break;
    case ResultKind::Receipt: observe_receipt(list, out); break;
    case ResultKind::Memo:
    case ResultKind::MemoOptions: observe_memo(list, out); break;
    case ResultKind::MemoPage: each_item([&](const Json& item) { observe_memo(list, item); }); break;
    case ResultKind::SemanticSearch:
      each_item([&](const Json& item) { observe_memo(list, member_or_null(item, "memo")); });
      break;
    case ResultKind::Document: observe_memo(list, at("memo")); break;
    case ResultKind::Mutation: observe_mutation(list, descriptor, out); break;
    case ResultKind::Label:
      if (descriptor.result_resource_kind) observe_plain(list, *descriptor.result_resource_kind, out, "label_id");
      break;
    case ResultKind::LabelPage:
      if (descriptor.result_resource_kind) plain_items(*descriptor.result_resource_kind, "label_id");
      break;
    case ResultKind::Folder: observe_plain(list, Kind::Folder, out, "folder_id"); break;
    case ResultKind::FolderPage: plain_items(Kind::Folder, "folder_id"); break;
    case ResultKind::FolderContents: observe_folder_contents(list, out); break;
    case ResultKind::SharedFolders: observe_shared_folders(list, out); break;
    case ResultKind::SharedFolderPlacement:
      observe_resource(list, Kind::SharedFolderMove, out, "move_id", "generation", std::nullopt);
      each_element(out, "memos", [&](const Json& memo) { observe_plain(list, Kind::Memo, memo, "memo_id"); });
      break;
    case ResultKind::FolderDeleteImpact: observe_folder_delete_impact(list, out); break;
    case ResultKind::MemoDeleteImpact: observe_memo_delete_impact(list, out); break;
    case ResultKind::Links: observe_links(list, out); break;
    case ResultKind::Reference:
      observe_memo(list, at("memo"));
      observe_plan(list, at("plan"));
      observe_plain(list, Kind::Report, at("report"), "report_id");
      break;
    case ResultKind::ReferencePage: observe_reference_page(list, out); break;
    case ResultKind::MemoNeighbors: observe_memo_neighbors(list, out); break;
    case ResultKind::FragmentLink: observe_fragment_link(list, out); break;
    case ResultKind::Selection: observe_selection(list, out); break;
    case ResultKind::SelectionPage: each_item([&](const Json& item) { observe_selection(list, item); }); break;
    case ResultKind::Plan: observe_plan(list, out); break;
    case ResultKind::PlanPage: each_item([&](const Json& item) { observe_plan(list, item); }); break;
    case ResultKind::PlanOptions: observe_plan_options(list, out); break;
    case ResultKind::Report:
    case ResultKind::ReportText:
    case ResultKind::ReportMessages: observe_plain(list, Kind::Report, out, "report_id"); break;
    case ResultKind::ReportPage: plain_items(Kind::Report, "report_id"); break;
    case ResultKind::ReportMutation:
      if (is_committed(out)) observe_plain(list, Kind::Report, at("report"), "report_id");
      break;
    case ResultKind::EditorDraft: observe_editor_draft(list, out); break;
    case ResultKind::EditorOperation:
      observe_editor(list, out, std::nullopt, EditorSessionRecord::OperationResult);
      break;
    case ResultKind::Job: observe_job_output(list, out); break;
    case ResultKind::JobPage: each_item([&](const Json& item) { observe_job(list, item); }); break;
    case ResultKind::Capture: observe_capture_output(list, out); break;
    case ResultKind::Processing: observe_processing_output(list, out); break;
    case ResultKind::ProcessingOutput: observe_plain(list, Kind::ProcessingOutput, out, "session_id"); break;
    case ResultKind::ModelResources: observe_model_resources(list, out); break;
    case ResultKind::QueueTask: observe_plain(list, Kind::QueueTask, out, "task_id"); break;
    case ResultKind::QueuePage: plain_items(Kind::QueueTask, "task_id"); break;
    case ResultKind::Analysis:
      if (!member_text_is(out, "status", "completed")) break;
      each_element(out, "sources", [&](const Json& source) { observe_plain(list, Kind::Memo, source, "memo_id"); });
      break;
    case ResultKind::NotificationPage:
      each_item([&](const Json& item) { observe_memo_owned(list, Kind::Notification, item, "notification_id"); });
      break;
    case ResultKind::Notification: observe_memo_owned(list, Kind::Notification, out, "notification_id"); break;
    case ResultKind::AttachmentPage:
      observe_resource(list, Kind::Memo, out, "memo_id", "owner_revision", std::nullopt);
      each_item([&](const Json& item) { observe_attachment(list, item); });
      break;
    case ResultKind::AttachmentRead:
    case ResultKind::DrawingScene:
      observe_attachment(list, at("attachment"));
      observe_resource(list, Kind::Memo, at("attachment"), "memo_id", "owner_revision", std::nullopt);
      break;
    case ResultKind::Upload: observe_plain(list, Kind::Upload, out, "upload_id"); break;
    case ResultKind::JobInputRead: observe_plain(list, Kind::TaskInput, at("input"), "job_id"); break;
    case ResultKind::ListScopes: plain_items(Kind::ListScope, "scope_id"); break;
    case ResultKind::ListRows: observe_list_rows(list, out); break;
    case ResultKind::ListChoices:
    case ResultKind::ListSelectionOperation: observe_plain(list, Kind::ListScope, at("scope"), "scope_id"); break;
    case ResultKind::Views: each_item([&](const Json& item) { observe_view_scope(list, item); }); break;
    case ResultKind::View:
    case ResultKind::ViewOperation:
    case ResultKind::ScreenCapture:
    case ResultKind::AppContext: observe_view_scope(list, at("scope")); break;
    case ResultKind::VisibleDocument:
      observe_view_scope(list, at("scope"));
      observe_resource(list, Kind::Memo, out, "memo_id", "base_revision", std::nullopt);
      break;
    case ResultKind::Recovery: observe_memo_owned(list, Kind::Recovery, out, "recovery_id"); break;
    case ResultKind::RecoveryPage:
      each_item([&](const Json& item) { observe_memo_owned(list, Kind::Recovery, item, "recovery_id"); });
      break;
    case ResultKind::RecoveryText: observe_memo_owned(list, Kind::Recovery, at("recovery"), "recovery_id"); break;
    case ResultKind::Conflict:
    case ResultKind::ConflictText:
    case ResultKind::ConflictAttachments:
    case ResultKind::ConflictAsset: observe_conflict(list, out); break;
    case ResultKind::ConflictPage: each_item([&](const Json& item) { observe_conflict(list, item); }); break;
    case ResultKind::ConflictPreview:
      each_element(out, "observed_conflicts", [&](const Json& item) { observe_conflict(list, item); });
      break;
    case ResultKind::ConflictResolution: observe_conflict_resolution(list, out); break;
    default: break;
  }
}

namespace {

// Where a mutation result holds the resource of each kind whose label it refreshes, and that resource's identity.
struct WrittenResourcePlace {
  Kind kind;
  std::string_view object_key;
  std::string_view identity_key;
};
constexpr std::array<WrittenResourcePlace, 6> kWrittenResourcePlaces = {{
    {Kind::Memo, "memo", "memo_id"},
    {Kind::Folder, "folder", "folder_id"},
    {Kind::Tag, "label", "label_id"},
    {Kind::Category, "label", "label_id"},
    {Kind::Selection, "selection", "selection_id"},
    {Kind::Plan, "plan", "plan_id"},
}};

// Relabels `observation` from the object of the result that holds the same resource, if any.
void refresh_written_label(ResourceObservation& observation, const Json& result) {
  for (const WrittenResourcePlace& place : kWrittenResourcePlaces) {
    if (place.kind != observation.kind) continue;
    const Json& written = member_or_null(result, place.object_key);
    if (!written.is_object() || !member_text_is(written, place.identity_key, observation.identity)) return;
    observation.label = resource_display_label(written, observation.kind);
    return;
  }
}

}  // namespace

ResourceObservations collect_result_observations(const api::OperationDescriptor& descriptor, const Json& result) {
  const bool mutation = descriptor.result_kind == ResultKind::Mutation;
  if (mutation && !json::decode_value<api::MutationResult>(result)) return {};
  ResourceObservations observations;
  observe_output_resources(descriptor, result, observations);
  if (mutation) {
    for (ResourceObservation& observation : observations) refresh_written_label(observation, result);
  }
  return observations;
}

}  // namespace quillet::agent_tools
