#include "agent_tools/resource_observers.h"

#include <array>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/editor/editor_contracts.h"
#include "application_api_types/jobs/job_records.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/conflicts/editing_conflicts.h"

namespace quillet::agent_tools {

namespace json = core::json;
namespace api = application_api_types;

namespace {

// The longest label, in characters, before the ellipsis.
constexpr std::size_t kLabelChars = 96;
// The longest status, revision, identity or resource id text a payload copies.
constexpr std::size_t kPayloadTextBytes = 256;
// How many variants with attachments a conflict payload lists.
constexpr std::size_t kListedAttachmentVariants = 8;

const Json* member_at(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

template <class T>
bool decodes_as(const Json& value) {
  return json::decode_value<T>(value).has_value();
}

// The kind's label keys, in the order they are tried.
std::array<std::string_view, 3> label_keys(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Selection: return {"selected_text", "title", "name"};
    case ResourceKind::Plan: return {"selection_text", "title", "name"};
    case ResourceKind::ViewScope: return {"label", "title", "name"};
    default: return {"title", "name", ""};
  }
}

// The text of a boolean member, copied into the payload when it is a boolean.
void copy_boolean(const Json& value, std::string_view key, Json& payload) {
  const Json* member = member_at(value, key);
  if (member && member->is_boolean()) payload[std::string(key)] = *member;
}

// Whether the member is present as an object (true) or null (false); nothing for any other value.
void copy_presence(const Json& value, std::string_view key, std::string_view flag, Json& payload) {
  const Json* member = member_at(value, key);
  if (!member) return;
  if (member->is_object()) payload[std::string(flag)] = true;
  else if (member->is_null()) payload[std::string(flag)] = false;
}

bool is_bounded_text(const Json& member, std::size_t min_bytes) {
  if (!member.is_string()) return false;
  const std::size_t size = member.get_ref<const std::string&>().size();
  return size >= min_bytes && size <= kPayloadTextBytes;
}

struct LinkEndpoint {
  std::string_view memo_id;
  std::optional<std::string_view> selection_id;
};

std::optional<LinkEndpoint> link_endpoint(const Json& value) {
  const Json* memo = member_at(value, "memo_id");
  if (!memo || !memo->is_string()) return std::nullopt;
  LinkEndpoint endpoint{memo->get_ref<const std::string&>(), std::nullopt};
  const Json* selection = member_at(value, "selection_id");
  if (selection && selection->is_string()) endpoint.selection_id = selection->get_ref<const std::string&>();
  return endpoint;
}

bool endpoint_less(const LinkEndpoint& a, const LinkEndpoint& b) {
  if (a.memo_id != b.memo_id) return a.memo_id < b.memo_id;
  if (!a.selection_id || !b.selection_id) return !a.selection_id && b.selection_id;
  return *a.selection_id < *b.selection_id;
}

void write_endpoint(json::TextWriter& w, const LinkEndpoint& endpoint) {
  w.begin_array();
  w.string(endpoint.memo_id);
  if (endpoint.selection_id) w.string(*endpoint.selection_id);
  else w.null();
  w.end_array();
}

}  // namespace

const Json& member_or_null(const Json& value, std::string_view key) {
  static const Json null_value;
  const Json* member = member_at(value, key);
  return member ? *member : null_value;
}

std::optional<std::string> nonempty_string_at(const Json& value, std::string_view key) {
  const Json* member = member_at(value, key);
  if (!member || !member->is_string() || member->get_ref<const std::string&>().empty()) return std::nullopt;
  return member->get<std::string>();
}

std::optional<std::string> resource_display_label(const Json& value, ResourceKind kind) {
  for (std::string_view key : label_keys(kind)) {
    if (key.empty()) break;
    const auto text = nonempty_string_at(value, key);
    if (!text) continue;
    const std::string_view trimmed = core::trim(*text);
    if (core::char_count(trimmed) <= kLabelChars) return std::string(trimmed);
    return core::concat({core::cut_chars(trimmed, kLabelChars), "\u2026"});
  }
  return std::nullopt;
}

void observe_resource(ResourceObservations& list, ResourceKind kind, const Json& value, std::string_view identity_key,
                      std::string_view revision_key, std::optional<std::string> owner) {
  auto identity = nonempty_string_at(value, identity_key);
  if (!identity) return;
  ResourceObservation observation;
  observation.kind = kind;
  observation.identity = std::move(*identity);
  observation.owner = std::move(owner);
  observation.revision(RevisionRole::Current) = nonempty_string_at(value, revision_key);
  observation.revision(RevisionRole::Assignments) = nonempty_string_at(value, "assignments_revision");
  observation.revision(RevisionRole::Draft) = nonempty_string_at(value, "draft_revision");
  observation.revision(RevisionRole::Base) = nonempty_string_at(value, "base_revision");
  if (kind != ResourceKind::Memo || revision_key == "revision") observation.label = resource_display_label(value, kind);
  list.push_back(std::move(observation));
}

void observe_memo(ResourceObservations& list, const Json& value) {
  const std::size_t before = list.size();
  observe_resource(list, ResourceKind::Memo, value, "memo_id", "revision", std::nullopt);
  if (list.size() == before) return;
  const Json* lifecycle = member_at(value, "lifecycle");
  if (!lifecycle || !lifecycle->is_string()) return;
  const auto& word = lifecycle->get_ref<const std::string&>();
  if (word == "draft") list.back().lifecycle = MemoLifecycle::Draft;
  else if (word == "saved") list.back().lifecycle = MemoLifecycle::Saved;
}

void observe_plan(ResourceObservations& list, const Json& value) {
  const auto owner = nonempty_string_at(value, "memo_id");
  observe_resource(list, ResourceKind::Plan, value, "plan_id", "revision", owner);
  observe_resource(list, ResourceKind::Memo, value, "memo_id", "owner_revision", std::nullopt);
  observe_resource(list, ResourceKind::Selection, member_or_null(value, "target"), "selection_id", "revision", owner);
}

void observe_selection(ResourceObservations& list, const Json& value) {
  const auto owner = nonempty_string_at(value, "memo_id");
  observe_memo(list, value);
  observe_resource(list, ResourceKind::Selection, value, "selection_id", "revision", owner);
  const Json* messages = member_at(value, "messages");
  if (messages && messages->is_array()) {
    for (const Json& message : *messages) {
      const Json entry = {{"id", member_or_null(message, "id")}, {"revision", member_or_null(value, "revision")}};
      observe_resource(list, ResourceKind::CommentMessage, entry, "id", "revision", owner);
    }
  }
  const Json* plan_ids = member_at(value, "plan_ids");
  if (plan_ids && plan_ids->is_array()) {
    for (const Json& plan_id : *plan_ids) {
      if (!plan_id.is_string()) continue;
      observe_resource(list, ResourceKind::Plan, Json{{"plan_id", plan_id}}, "plan_id", "revision", owner);
    }
  }
}

void observe_view_scope(ResourceObservations& list, const Json& value) {
  const std::size_t before = list.size();
  observe_resource(list, ResourceKind::ViewScope, value, "scope_id", "revision", std::nullopt);
  if (list.size() == before) return;
  auto screen = json::decode_value<api::ViewScreen>(member_or_null(value, "screen"));
  if (screen) list.back().payload = Json{{"screen", json::to_value(*screen)}};
}

void observe_conflict(ResourceObservations& list, const Json& value) {
  const std::size_t before = list.size();
  observe_resource(list, ResourceKind::Conflict, value, "conflict_id", "revision", std::nullopt);
  if (list.size() == before) return;
  Json payload = Json::object();
  if (auto source = json::decode_value<api::ConflictKind>(member_or_null(value, "source"))) {
    payload["source"] = json::to_value(*source);
  }
  auto owner = json::decode_value<api::ConflictOwner>(member_or_null(value, "owner"));
  if (owner && !owner->resource_id.empty() && owner->resource_id.size() <= kPayloadTextBytes) {
    payload["owner"] = json::to_value(*owner);
  }
  if (auto variants = json::decode_value<std::vector<api::ConflictVariant>>(member_or_null(value, "variants"))) {
    std::uint64_t with_attachments = 0;
    Json listed = Json::array();
    for (const api::ConflictVariant& variant : *variants) {
      if (variant.attachment_count.value == 0) continue;
      ++with_attachments;
      const bool usable_id = !variant.variant_id.empty() && variant.variant_id.size() <= kPayloadTextBytes;
      if (usable_id && listed.size() < kListedAttachmentVariants) {
        listed.push_back({{"attachment_count", variant.attachment_count.value}, {"variant_id", variant.variant_id}});
      }
    }
    payload["attachment_variant_count"] = with_attachments;
    payload["omitted_attachment_variant_count"] = with_attachments - listed.size();
    payload["variants_with_attachments"] = std::move(listed);
  }
  if (!payload.empty()) list.back().payload = std::move(payload);
}

void observe_job(ResourceObservations& list, const Json& value) {
  const std::size_t before = list.size();
  observe_resource(list, ResourceKind::Job, value, "job_id", "revision", std::nullopt);
  if (list.size() == before) return;
  Json payload = Json::object();
  if (const Json* state = member_at(value, "state"); state && decodes_as<api::JobState>(*state)) {
    payload["state"] = *state;
  }
  if (const Json* kind = member_at(value, "kind"); kind && decodes_as<api::JobKind>(*kind)) payload["kind"] = *kind;
  for (std::string_view flag : {"report_available", "control_available", "cancellation_requested"}) {
    copy_boolean(value, flag, payload);
  }
  copy_presence(value, "result", "analysis_result_available", payload);
  copy_presence(value, "task_input", "task_input_available", payload);
  copy_presence(value, "request_context", "request_context_available", payload);
  if (!payload.empty()) list.back().payload = std::move(payload);
}

std::optional<Json> editor_session_payload(const Json& value, EditorSessionRecord record) {
  const bool decodes = record == EditorSessionRecord::DraftSnapshot ? decodes_as<api::EditorDraftSnapshot>(value)
                                                                    : decodes_as<api::EditorOperationResult>(value);
  if (!decodes) return std::nullopt;
  Json payload = Json::object();
  copy_boolean(value, "dirty", payload);
  copy_boolean(value, "editing_conflict", payload);
  for (std::string_view key : {"status", "draft_revision", "base_revision", "persisted_revision"}) {
    const Json* member = member_at(value, key);
    if (member && (member->is_null() || is_bounded_text(*member, 1))) payload[std::string(key)] = *member;
  }
  if (const Json* id = member_at(value, "editing_conflict_id")) {
    const Json* conflict = member_at(value, "editing_conflict");
    const bool in_conflict = conflict && conflict->is_boolean() && conflict->get<bool>();
    if (id->is_null()) {
      payload["editing_conflict_id"] = nullptr;
    } else if (in_conflict && is_bounded_text(*id, 8) &&
               documents::parse_editing_conflict_id(id->get_ref<const std::string&>()).has_value()) {
      payload["editing_conflict_id"] = *id;
    }
  }
  return payload;
}

void observe_editing_conflict(ResourceObservations& list, const std::optional<Json>& payload) {
  if (!payload) return;
  const Json* conflict = member_at(*payload, "editing_conflict");
  const Json* id = member_at(*payload, "editing_conflict_id");
  if (!conflict || !conflict->is_boolean() || !conflict->get<bool>() || !id || !id->is_string()) return;
  observe_resource(list, ResourceKind::Conflict, Json{{"conflict_id", *id}}, "conflict_id", "revision", std::nullopt);
}

std::optional<ResourceKind> resource_kind_from_name(const Json& value) {
  const Json* name = member_at(value, "kind");
  if (!name || !name->is_string()) return std::nullopt;
  auto kind = json::from_name<ResourceKind>(name->get_ref<const std::string&>());
  if (!kind || *kind == ResourceKind::SharedFolder || *kind == ResourceKind::SharedFolderMove ||
      *kind == ResourceKind::EditorSession)
    return std::nullopt;
  return *kind;
}

std::optional<std::string> link_endpoints_key(const Json& left, const Json& right) {
  const auto a = link_endpoint(left);
  const auto b = link_endpoint(right);
  if (!a || !b) return std::nullopt;
  const bool right_first = endpoint_less(*b, *a);
  json::TextWriter w;
  w.begin_array();
  write_endpoint(w, right_first ? *b : *a);
  write_endpoint(w, right_first ? *a : *b);
  w.end_array();
  return w.take();
}

bool task_id_is(const Json& value, std::string_view text) {
  const Json* task_id = member_at(value, "task_id");
  return task_id && task_id->is_string() && task_id->get_ref<const std::string&>() == text;
}

std::optional<std::pair<ResourceKind, api::LabelSnapshot>> written_label_snapshot(const Json& value,
                                                                                  ResourceKind kind) {
  auto label = json::decode_value<api::LabelSnapshot>(member_or_null(value, "label"));
  if (!label || label->assignments_revision.empty()) return std::nullopt;
  return std::pair{kind, std::move(*label)};
}

}  // namespace quillet::agent_tools
