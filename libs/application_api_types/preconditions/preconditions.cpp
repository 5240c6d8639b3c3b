#include "application_api_types/preconditions/preconditions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {

constexpr std::string_view kPreconditionsModule = "preconditions";

// One recorded precondition; a null path is absent.
struct PreconditionEntry {
  ResourceKind kind;
  const char* id_path;
  const char* revision_path;
  RevisionRole role;
  const char* owner_path;
};

struct PreconditionGroup {
  std::vector<std::string_view> operation_ids;
  std::vector<PreconditionEntry> entries;
};

constexpr const char* kNoPath = nullptr;

// Operations that share one list stand together.
const std::vector<PreconditionGroup>& precondition_table() {
  static const std::vector<PreconditionGroup> table = {
      {{"agents.cancel", "agents.correct", "reports.delete", "reports.mark_viewed"},
       {
           {ResourceKind::Report, "/report_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"agents.run"},
       {
           {ResourceKind::Memo, "/target/memo_id", "/target/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Plan, "/target/plan_id", "/target/expected_plan_revision", RevisionRole::Current,
            "/target/memo_id"},
       }},
      {{"agents.set_active", "plans.complete", "plans.delete", "plans.uncomplete", "plans.update"},
       {
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Plan, "/plan_id", "/expected_revision", RevisionRole::Current, "/owner/memo_id"},
       }},
      {{"analysis.deep_analyze"},
       {
           {ResourceKind::Memo, "/sources/*/memo_id", "/sources/*/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/sources/memo/memo_id", "/sources/memo/revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/sources/items/*/memo_id", "/sources/items/*/revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Memo, "/sources/items/*/memo/memo_id", "/sources/items/*/memo/revision",
            RevisionRole::Current, kNoPath},
       }},
      {{"assistant.create", "capture.start", "categories.create", "resources.add_slots", "tags.create",
        "uploads.begin"},
       {}},
      {{"assistant.delete", "assistant.send", "assistant.voice_start"},
       {
           {ResourceKind::AssistantChat, "/chat_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"assistant.voice_cancel", "assistant.voice_stop"},
       {
           {ResourceKind::AssistantVoice, "/voice_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"attachments.export_many", "attachments.remove_many"},
       {
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Attachment, "/items/*/attachment_id", "/items/*/expected_revision", RevisionRole::Current,
            "/owner/memo_id"},
       }},
      {{"attachments.remove"},
       {
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Attachment, "/attachment_id", "/expected_revision", RevisionRole::Current, "/owner/memo_id"},
       }},
      {{"capture.configure", "capture.stop"},
       {
           {ResourceKind::Capture, "/capture_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"categories.delete"},
       {
           {ResourceKind::Category, "/label_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Category, "/label_id", "/expected_assignments_revision", RevisionRole::Assignments, kNoPath},
       }},
      {{"categories.update"},
       {
           {ResourceKind::Category, "/label_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"comments.add"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/selection_id", kNoPath, RevisionRole::Current, "/memo_id"},
       }},
      {{"comments.remove", "comments.set"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/selection_id", kNoPath, RevisionRole::Current, "/memo_id"},
           {ResourceKind::CommentMessage, "/message_id", kNoPath, RevisionRole::Current, "/memo_id"},
       }},
      {{"conflicts.resolve"},
       {
           {ResourceKind::Conflict, "/decision/conflict_id", "/decision/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Conflict, "/related/*/conflict_id", "/related/*/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"documents.edit", "documents.replace", "drafts.commit", "drafts.discard", "drafts.select_text_layer",
        "memos.delete", "memos.duplicate", "memos.set_pinned"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"documents.import"},
       {
           {ResourceKind::Upload, "/sources/*/document/upload_id", "/sources/*/document/expected_revision",
            RevisionRole::Current, kNoPath},
           {ResourceKind::Upload, "/sources/*/assets/*/upload/upload_id",
            "/sources/*/assets/*/upload/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/parent_folder_id", kNoPath, RevisionRole::Current, kNoPath},
       }},
      {{"drafts.create", "memos.create"},
       {
           {ResourceKind::SharedFolder, "/shared_folder_ids/*", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/parent_folder_id", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::Tag, "/tag_ids/*", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::Category, "/category_ids/*", kNoPath, RevisionRole::Current, kNoPath},
       }},
      {{"drafts.update", "memos.update"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/document/comment_changes/*/selection_id", kNoPath, RevisionRole::Current,
            "/memo_id"},
           {ResourceKind::Plan, "/plan_change/plan_id", "/plan_change/expected_revision", RevisionRole::Current,
            "/memo_id"},
           {ResourceKind::Selection, "/plan_change/target/selection_id", kNoPath, RevisionRole::Current, "/memo_id"},
           {ResourceKind::Folder, "/parent_folder_id/value", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::Tag, "/tag_ids/*", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::Category, "/category_ids/*", kNoPath, RevisionRole::Current, kNoPath},
       }},
      {{"drawings.save"},
       {
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Attachment, "/drawing/attachment_id", "/drawing/expected_revision", RevisionRole::Current,
            "/owner/memo_id"},
       }},
      {{"editor.apply", "editor.save"},
       {
           {ResourceKind::EditorSession, "/target/editor_session_id", "/target/expected_draft_revision",
            RevisionRole::Draft, "/target/memo_id"},
           {ResourceKind::EditorSession, "/target/editor_session_id", "/target/expected_revision", RevisionRole::Base,
            "/target/memo_id"},
       }},
      {{"folders.create"},
       {
           {ResourceKind::SharedFolder, "/shared_folder_ids/*", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/parent/folder_id", "/parent/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/contents/sources/*/folder_id", "/contents/sources/*/expected_revision",
            RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/contents/items/*/item/memo_id", "/contents/items/*/expected_revision",
            RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/contents/items/*/item/folder_id", "/contents/items/*/expected_revision",
            RevisionRole::Current, kNoPath},
       }},
      {{"folders.delete"},
       {
           {ResourceKind::Folder, "/folder_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/folder_id", "/expected_impact_revision", RevisionRole::Impact, kNoPath},
       }},
      {{"folders.move"},
       {
           {ResourceKind::Folder, "/folder_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/source/folder_id", "/source/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/destination/folder_id", "/destination/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"folders.reorder"},
       {
           {ResourceKind::Folder, "/folder_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/items/*/item/folder_id", "/items/*/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Memo, "/items/*/item/memo_id", "/items/*/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"folders.update"},
       {
           {ResourceKind::Folder, "/folder_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"jobs.cancel", "jobs.pause", "jobs.resume", "jobs.set_pinned"},
       {
           {ResourceKind::Job, "/job_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"links.create"},
       {
           {ResourceKind::Memo, "/source/memo_id", "/source/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/target/memo_id", "/target/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/source/selection_id", kNoPath, RevisionRole::Current, "/source/memo_id"},
           {ResourceKind::Selection, "/target/selection_id", kNoPath, RevisionRole::Current, "/target/memo_id"},
       }},
      {{"links.create_fragments"},
       {
           {ResourceKind::Selection, "/source/target/selection_id", kNoPath, RevisionRole::Current, "/source/memo_id"},
           {ResourceKind::Selection, "/target/target/selection_id", kNoPath, RevisionRole::Current, "/target/memo_id"},
           {ResourceKind::Selection, "/source/document/comment_changes/*/selection_id", kNoPath, RevisionRole::Current,
            "/source/memo_id"},
           {ResourceKind::Selection, "/target/document/comment_changes/*/selection_id", kNoPath, RevisionRole::Current,
            "/target/memo_id"},
           {ResourceKind::Memo, "/source/memo_id", "/source/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/target/memo_id", "/target/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"links.create_many"},
       {
           {ResourceKind::Memo, "/sources/*/memo_id", "/sources/*/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/target/memo_id", "/target/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"links.remove"},
       {
           {ResourceKind::Memo, "/source/memo_id", "/source/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/target/memo_id", "/target/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/source/selection_id", kNoPath, RevisionRole::Current, "/source/memo_id"},
           {ResourceKind::Selection, "/target/selection_id", kNoPath, RevisionRole::Current, "/target/memo_id"},
           {ResourceKind::Link, "", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"links.remove_many"},
       {
           {ResourceKind::Memo, "/items/*/source/memo_id", "/items/*/source/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Memo, "/items/*/target/memo_id", "/items/*/target/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Selection, "/items/*/source/selection_id", kNoPath, RevisionRole::Current,
            "/items/*/source/memo_id"},
           {ResourceKind::Selection, "/items/*/target/selection_id", kNoPath, RevisionRole::Current,
            "/items/*/target/memo_id"},
           {ResourceKind::Link, "/items/*/link_id", "/items/*/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"list_selection.update"},
       {
           {ResourceKind::ListScope, "/scope_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"memo_options.update"},
       {
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"memos.cancel_shared_folder_move"},
       {
           {ResourceKind::SharedFolderMove, "/move_id", "/expected_generation", RevisionRole::Current, kNoPath},
       }},
      {{"memos.categories.add", "memos.categories.remove", "memos.categories.replace"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Category, "/label_ids/*", kNoPath, RevisionRole::Current, kNoPath},
       }},
      {{"memos.copy_to_shared_folder", "memos.move_to_shared_folder"},
       {
           {ResourceKind::Memo, "/memo_ids/*", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::SharedFolder, "/destination_folder_id", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::SharedFolder, "/source_folder_id", kNoPath, RevisionRole::Current, kNoPath},
           {ResourceKind::SharedFolder, "/reviewed_source_folder_ids/*", kNoPath, RevisionRole::Current, kNoPath},
       }},
      {{"memos.delete_many"},
       {
           {ResourceKind::Memo, "/sources/*/memo_id", "/sources/*/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/sources/*/memo_id", "/expected_impact_revision", RevisionRole::Impact, kNoPath},
       }},
      {{"memos.move"},
       {
           {ResourceKind::Memo, "/memos/*/memo_id", "/memos/*/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Folder, "/sources/*/folder_id", "/sources/*/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Folder, "/destination/folder_id", "/destination/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"memos.tags.add", "memos.tags.remove", "memos.tags.replace"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Tag, "/label_ids/*", kNoPath, RevisionRole::Current, kNoPath},
       }},
      {{"navigation.open", "views.update"},
       {
           {ResourceKind::ViewScope, "/scope_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"notifications.dismiss", "notifications.mark_read"},
       {
           {ResourceKind::Notification, "/items/*/notification_id", "/items/*/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"outputs.apply"},
       {
           {ResourceKind::ProcessingOutput, "/session_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"plan_options.update"},
       {
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Plan, "/plan_id", "/expected_revision", RevisionRole::Options, "/owner/memo_id"},
       }},
      {{"plans.create"},
       {
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/target/selection_id", kNoPath, RevisionRole::Current, "/owner/memo_id"},
       }},
      {{"processing.cancel", "queue.cancel", "queue.pause", "queue.resume", "queue.set_pinned"},
       {
           {ResourceKind::QueueTask, "/task/task_id", "/task/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"processing.start"},
       {
           {ResourceKind::Memo, "/input/source/target/memo_id", "/input/source/target/expected_revision",
            RevisionRole::Current, kNoPath},
           {ResourceKind::EditorSession, "/input/source/target/editor_session_id",
            "/input/source/target/expected_draft_revision", RevisionRole::Draft, "/input/source/target/memo_id"},
           {ResourceKind::Memo, "/input/owner/memo_id", "/input/owner/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Memo, "/destination/memo_id", "/destination/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::Upload, "/input/upload_id", "/input/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::ProcessingInput, "/input/processing_id", "/input/expected_revision", RevisionRole::Current,
            kNoPath},
           {ResourceKind::ProcessingInput, "/input/capture_id", "/input/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"queue.run_now"},
       {
           {ResourceKind::QueueTask, "/task/task_id", "/task/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::QueueTask, "/victim/task_id", "/victim/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"recovery.continue"},
       {
           {ResourceKind::EditorSession, "/target/editor_session_id", "/target/expected_draft_revision",
            RevisionRole::Draft, "/target/memo_id"},
           {ResourceKind::EditorSession, "/target/editor_session_id", "/target/expected_revision", RevisionRole::Base,
            "/target/memo_id"},
           {ResourceKind::Recovery, "/recovery_id", "/expected_recovery_revision", RevisionRole::Current,
            "/target/memo_id"},
       }},
      {{"recovery.discard"},
       {
           {ResourceKind::Recovery, "/recovery_id", "/expected_revision", RevisionRole::Current, "/memo_id"},
       }},
      {{"resources.remove_slots"},
       {
           {ResourceKind::ModelSlot, "/slots/*/slot_id", "/slots/*/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::QueueTask, "/holders/*/task_id", "/holders/*/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"selections.create_action"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/document/comment_changes/*/selection_id", kNoPath, RevisionRole::Current,
            "/memo_id"},
           {ResourceKind::Memo, "/link_to/memo_id", "/link_to/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/link_to/selection_id", kNoPath, RevisionRole::Current, "/link_to/memo_id"},
       }},
      {{"selections.remove", "selections.update"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/selection_id", kNoPath, RevisionRole::Current, "/memo_id"},
           {ResourceKind::Memo, "/related_memos/*/memo_id", "/related_memos/*/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"selections.remove_many"},
       {
           {ResourceKind::Memo, "/memo_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Selection, "/selection_ids/*", kNoPath, RevisionRole::Current, "/memo_id"},
           {ResourceKind::Selection, "/document/comment_changes/*/selection_id", kNoPath, RevisionRole::Current,
            "/memo_id"},
           {ResourceKind::Memo, "/related_memos/*/memo_id", "/related_memos/*/expected_revision", RevisionRole::Current,
            kNoPath},
       }},
      {{"tags.delete"},
       {
           {ResourceKind::Tag, "/label_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Tag, "/label_id", "/expected_assignments_revision", RevisionRole::Assignments, kNoPath},
       }},
      {{"tags.update"},
       {
           {ResourceKind::Tag, "/label_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"uploads.cancel", "uploads.write"},
       {
           {ResourceKind::Upload, "/upload_id", "/expected_revision", RevisionRole::Current, kNoPath},
       }},
      {{"uploads.commit"},
       {
           {ResourceKind::Upload, "/upload_id", "/expected_revision", RevisionRole::Current, kNoPath},
           {ResourceKind::Memo, "/owner/memo_id", "/owner/expected_revision", RevisionRole::Current, kNoPath},
       }},
  };
  return table;
}

const PreconditionGroup* find_group(std::string_view operation_id) {
  for (const PreconditionGroup& group : precondition_table()) {
    if (std::find(group.operation_ids.begin(), group.operation_ids.end(), operation_id) != group.operation_ids.end())
      return &group;
  }
  return nullptr;
}

std::optional<std::string> optional_path(const char* path) {
  if (path == nullptr) return std::nullopt;
  return std::string(path);
}

}  // namespace

const json::UnitEnumSpec& describe(const ResourceKind*) {
  static const auto spec = json::unit_enum<ResourceKind>("ResourceKind", {"assistant_chat",
                                                                          "assistant_voice",
                                                                          "memo",
                                                                          "folder",
                                                                          "shared_folder",
                                                                          "shared_folder_move",
                                                                          "tag",
                                                                          "category",
                                                                          "selection",
                                                                          "comment_message",
                                                                          "plan",
                                                                          "link",
                                                                          "report",
                                                                          "editor_session",
                                                                          "job",
                                                                          "queue_task",
                                                                          "model_slot",
                                                                          "capture",
                                                                          "processing",
                                                                          "processing_input",
                                                                          "processing_output",
                                                                          "notification",
                                                                          "attachment",
                                                                          "upload",
                                                                          "task_input",
                                                                          "list_scope",
                                                                          "view_scope",
                                                                          "recovery",
                                                                          "conflict"})
                               .api_module(kPreconditionsModule);
  return spec;
}

const json::UnitEnumSpec& describe(const RevisionRole*) {
  static const auto spec =
      json::unit_enum<RevisionRole>("RevisionRole", {"current", "options", "assignments", "impact", "draft", "base"})
          .api_module(kPreconditionsModule);
  return spec;
}

const json::RecordSpec& describe(const ResourcePrecondition*) {
  static const auto spec =
      json::record<ResourcePrecondition>("ResourcePrecondition", json::open)
          .api_module(kPreconditionsModule)
          .describe_as("JSON pointer patterns expand `*` over arrays and bind matching array indices.")
          .field<&ResourcePrecondition::kind>("kind")
          .field<&ResourcePrecondition::id_path>(
              "id_path", json::doc("Empty only when the request addresses an endpoint pair instead of an ID."))
          .field<&ResourcePrecondition::revision_path>("revision_path")
          .field<&ResourcePrecondition::revision_role>("revision_role")
          .field<&ResourcePrecondition::owner_path>("owner_path")
          .build();
  return spec;
}

std::optional<std::vector<ResourcePrecondition>> find_preconditions(std::string_view operation_id) {
  const PreconditionGroup* group = find_group(operation_id);
  if (group == nullptr) return std::nullopt;
  std::vector<ResourcePrecondition> out;
  out.reserve(group->entries.size());
  for (const PreconditionEntry& e : group->entries)
    out.push_back({e.kind, e.id_path, optional_path(e.revision_path), e.role, optional_path(e.owner_path)});
  return out;
}

std::string missing_preconditions_text(std::string_view operation_id) {
  return core::concat({"Missing shared mutation preconditions for ", operation_id});
}

std::vector<ResourcePrecondition> operation_preconditions(std::string_view operation_id, Effect effect) {
  if (effect == Effect::Read) return {};
  auto found = find_preconditions(operation_id);
  if (!found) {
    const std::string text = missing_preconditions_text(operation_id);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
  }
  return std::move(*found);
}

std::vector<std::string_view> operations_with_preconditions() {
  std::vector<std::string_view> ids;
  for (const PreconditionGroup& group : precondition_table())
    ids.insert(ids.end(), group.operation_ids.begin(), group.operation_ids.end());
  return ids;
}

bool is_valid_json_pointer(std::string_view text) {
  constexpr std::size_t kMaxPointerBytes = 1024;
  constexpr std::size_t kMaxTokens = 32;
  if (text.size() > kMaxPointerBytes) return false;
  if (!text.empty() && text.front() != '/') return false;
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')) > kMaxTokens) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '~') continue;
    if (k + 1 == text.size() || (text[k + 1] != '0' && text[k + 1] != '1')) return false;
  }
  return true;
}

}  // namespace quillet::application_api_types
