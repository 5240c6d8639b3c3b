#include "application_api_types/core_types/result_writers.h"

#include "core/json/codec.h"

namespace quillet::application_api_types {

namespace json = core::json;

void write_mutation_memo_field(json::TextWriter& w, const std::optional<MutationMemo>& memo) {
  w.key("memo");
  json::Codec<std::optional<MutationMemo>>::write(memo, w);
}

void write_mutation_warnings_field(json::TextWriter& w, const std::vector<MutationWarning>& warnings) {
  w.key("warnings");
  json::Codec<std::vector<MutationWarning>>::write(warnings, w);
}

void write_resource_versions_field(json::TextWriter& w, std::string_view key,
                                   const std::vector<ResourceVersion>& resources) {
  w.key(key);
  json::Codec<std::vector<ResourceVersion>>::write(resources, w);
}

void write_object_capabilities_field(json::TextWriter& w, const ObjectCapabilities& capabilities) {
  w.key("capabilities");
  json::Codec<ObjectCapabilities>::write(capabilities, w);
}

void write_json_text_layer_field(json::TextWriter& w, std::string_view key, TextLayer layer) {
  w.key(key);
  json::Codec<TextLayer>::write(layer, w);
}

void write_mutation_result_entries(json::TextWriter& w, const MutationResult& result) {
  w.key("operation_id");
  w.string(result.operation_id);
  w.key("affected_ids");
  json::Codec<std::vector<std::string>>::write(result.affected_ids, w);
  write_mutation_memo_field(w, result.memo);
  w.key("status");
  w.string(result.status);
  write_mutation_warnings_field(w, result.warnings);
  write_resource_versions_field(w, "resources", result.resources);
}

void write_mutation_result(json::TextWriter& w, const MutationResult& result) {
  w.begin_object();
  write_mutation_result_entries(w, result);
  w.end_object();
}

void write_editor_target_field(json::TextWriter& w, const EditorMutationTarget& target) {
  w.key("target");
  json::Codec<EditorMutationTarget>::write(target, w);
}

void write_editor_selection_target(json::TextWriter& w, const EditorSelectionTarget& selection) {
  w.begin_object();
  write_editor_target_field(w, selection.target);
  w.key("expected_selection_revision");
  w.string(selection.expected_selection_revision);
  w.end_object();
}

}  // namespace quillet::application_api_types
