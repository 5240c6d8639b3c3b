// The readers that turn the JSON result of an executed operation into resource observations. They only read
// the values they are given and append to the caller's list; none of them fails: a value that is not an object,
// a missing or empty identity, or a part of the wrong type yields fewer observations or fewer payload keys.
// Stateless; they run on the agent task's thread, on a list that thread owns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "agent_tools/resource_observation.h"
#include "application_api_types/labels/label_types.h"

namespace quillet::agent_tools {

using Json = nlohmann::json;

// The member `key` of `value`, or a JSON null when `value` is not an object or has no such member.
const Json& member_or_null(const Json& value, std::string_view key);

// A copy of the string under `key` when `value` is an object holding a string of at least one byte there.
std::optional<std::string> nonempty_string_at(const Json& value, std::string_view key);

// Appends the observation of `value` when it holds a non-empty identity under `identity_key` (otherwise the
// owner is dropped and nothing is appended): its `current` revision from `revision_key`, its `assignments`,
// `draft` and `base` revisions from "assignments_revision", "draft_revision" and "base_revision", and its label.
// A memo observed under another revision key than "revision" gets no label.
void observe_resource(ResourceObservations& list, ResourceKind kind, const Json& value, std::string_view identity_key,
                      std::string_view revision_key, std::optional<std::string> owner);

// The first non-empty string of "selected_text", "title", "name" (selections), "selection_text", "title",
// "name" (plans), "label", "title", "name" (view scopes) or "title", "name" (any other kind), trimmed of
// Unicode white space and cut to 96 characters followed by "…" when longer.
std::optional<std::string> resource_display_label(const Json& value, ResourceKind kind);

// A memo, with its lifecycle when `lifecycle` is exactly "draft" or "saved".
void observe_memo(ResourceObservations& list, const Json& value);
// A plan (owned by its memo), its memo at the plan's `owner_revision` and without label, and its `target`
// selection when that has an identity.
void observe_plan(ResourceObservations& list, const Json& value);
// A selection's memo, the selection, each comment message of `messages` at the selection's revision, and each
// plan named in `plan_ids`; all but the memo owned by the memo.
void observe_selection(ResourceObservations& list, const Json& value);
// A view scope, with {"screen": name} as its payload when `screen` is a known screen.
void observe_view_scope(ResourceObservations& list, const Json& value);
// A conflict, with its kind as `source`, its owner when the owner's resource id is 1 to 256 bytes, and, when
// `variants` decodes, how many variants carry attachments and the first eight of them with a usable id.
void observe_conflict(ResourceObservations& list, const Json& value);
// A job, with its state, kind, availability flags and whether its result, task input and request context are
// present (an object) or not (null).
void observe_job(ResourceObservations& list, const Json& value);

// Which record an editor session's value must be.
enum class EditorSessionRecord { DraftSnapshot, OperationResult };

// The facts of an editor session: nothing unless `value` decodes as `record`; otherwise its flags, its status and
// revisions when null or 1 to 256 bytes, and its editing conflict identity when it is null, or when the session
// is in an editing conflict and the identity is valid.
std::optional<Json> editor_session_payload(const Json& value, EditorSessionRecord record);
// Appends the conflict observation of an editor session's payload that is in an editing conflict with an identity.
void observe_editing_conflict(ResourceObservations& list, const std::optional<Json>& payload);

// The kind that a resource version's `kind` names; the names of Shared folders, Moves and editor sessions are not
// taken.
std::optional<ResourceKind> resource_kind_from_name(const Json& value);

// The one key of a link whichever endpoint is called left: the compact JSON text [[memo, selection],
// [memo, selection]], the smaller endpoint first (by memo id, then no selection before a selection, then by
// selection id); a selection that is not a string is null. Nothing when an endpoint has no string `memo_id`.
std::optional<std::string> link_endpoints_key(const Json& left, const Json& right);

// Whether `value`'s `task_id` is a string equal to `text`.
bool task_id_is(const Json& value, std::string_view text);

// The label a tag or category write returned, when its `label` decodes and has an assignments revision.
std::optional<std::pair<ResourceKind, application_api_types::LabelSnapshot>> written_label_snapshot(
    const Json& value, ResourceKind kind);

}  // namespace quillet::agent_tools
