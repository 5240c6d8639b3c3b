// The change events that follow a mutation, sent to every web view through the process-wide application handle.
// Without a handle (before the setup step stored it) nothing is sent; a delivery failure is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quillet::application_api {

// The string elements of the array member `key` of a result, in order; empty when it is absent or no array.
std::vector<std::string> result_strings(const nlohmann::json& result, std::string_view key);

// An event with a null payload.
void emit_change_event(std::string_view name);

// "memo-files-changed" {"memoId"} when the result's `memo` carries a string `memo_id`; nothing otherwise.
void emit_memo_files_changed(const nlohmann::json& result);

// The text of the "automation-documents-changed" payload for a mutation's result, keys in this order:
// `resolvedEditingConflicts` (the string `resolved_conflict_ids` that begin "editing:"),
// `labelsChanged` (a resource of kind "category" or "tag"), `deletedMemoIds` (the strings of `deleted_memo_ids`
// and the memo resources at revision "deleted", ascending, without repeats), `operationId`, `affectedIds` (the
// strings of `affected_ids` in order), and `memo` {`memoId`, `revision`} only when both are strings. None when
// the result has no string `operation_id`. Members of another JSON type count as absent.
std::optional<std::string> documents_changed_payload(const nlohmann::json& result);

// "automation-documents-changed" with documents_changed_payload; nothing when that is none.
void emit_documents_changed(const nlohmann::json& result);

}  // namespace quillet::application_api
