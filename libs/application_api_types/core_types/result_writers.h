// Entry writers of the write results and editor targets, for payloads and stored records that the program writes
// field by field with the compact JSON writer: each call appends one entry (a comma first unless it is the first
// entry of its object, the key, a colon, the value) to the object being written. Values are written as their
// codecs write them: every key present, an absent optional as null, empty lists as [], strings escaped by the
// writer's one rule (quotation mark, reverse solidus and control characters escaped; U+007F and non-ASCII copied).
// Nothing here fails except by exhausting memory.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "application_api_types/core_types/write_results.h"
#include "application_api_types/editor/editor_target.h"
#include "application_api_types/selection_processing/editor_selection_target.h"
#include "application_api_types/text_layer.h"
#include "core/json/write.h"

namespace quillet::application_api_types {

// "memo": null, or the MutationMemo object.
void write_mutation_memo_field(core::json::TextWriter& w, const std::optional<MutationMemo>& memo);
// "warnings": the array of MutationWarning objects, each beginning with its "code".
void write_mutation_warnings_field(core::json::TextWriter& w, const std::vector<MutationWarning>& warnings);
// `key` ("resources", "affected_resources", ...): the array of ResourceVersion objects.
void write_resource_versions_field(core::json::TextWriter& w, std::string_view key,
                                   const std::vector<ResourceVersion>& resources);
// "capabilities": the ObjectCapabilities object.
void write_object_capabilities_field(core::json::TextWriter& w, const ObjectCapabilities& capabilities);
// `key` (usually "text_layer"): "source" or "processed".
void write_json_text_layer_field(core::json::TextWriter& w, std::string_view key, TextLayer layer);

// The six entries of a MutationResult (operation_id, affected_ids, memo, status, warnings, resources), appended to
// the enclosing object without braces of their own: the flattened form.
void write_mutation_result_entries(core::json::TextWriter& w, const MutationResult& result);
// A whole MutationResult object: the stand-alone form.
void write_mutation_result(core::json::TextWriter& w, const MutationResult& result);

// "target": the EditorMutationTarget object (memo_id, text_layer, editor_session_id, expected_draft_revision,
// expected_revision), for payloads that carry the target at their own top level.
void write_editor_target_field(core::json::TextWriter& w, const EditorMutationTarget& target);
// A whole EditorSelectionTarget object: the "target" entry, then "expected_selection_revision".
void write_editor_selection_target(core::json::TextWriter& w, const EditorSelectionTarget& selection);

}  // namespace quillet::application_api_types
