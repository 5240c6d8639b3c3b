#include "documents/duplicate/memo_copy.h"

#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "documents/duplicate/referenced_attachments.h"
#include "documents/store/files.h"
#include "documents/projection/projection.h"
#include "memo_files/attachment_references.h"
#include "memos/selection_source/copied_text.h"
#include "memos/selection_source/legacy_anchors.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

constexpr const char* kTextLayers[] = {"source_text", "processed_text"};

using core::json::find_member;
using core::json::find_string_member;

// The metadata's `memo` object, created when it is missing or null. Any other value cannot take memo fields.
core::Result<json*> memo_fields(json& metadata) {
  json& memo = metadata["memo"];
  if (memo.is_null()) memo = json::object();
  if (!memo.is_object()) return core::fail("Invalid memo");
  return &memo;
}

// The extension of a file name: the text after the last "." of its last path component, unless that component is
// ".." or the dot is its first character ("a." has an empty one, ".gitignore" none).
std::optional<std::string_view> file_extension(std::string_view name) {
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  const std::size_t slash = name.rfind('/');
  const std::string_view component = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (component == "..") return std::nullopt;
  const std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return component.substr(dot + 1);
}

// Old stored name -> new stored name for every attachment entry; a later entry of the same name wins.
core::Result<std::map<std::string, std::string>> build_attachment_renames(const json& files, std::string_view seed) {
  std::map<std::string, std::string> renames;
  for (const json& entry : files) {
    const std::string* filename = find_string_member(entry, "filename");
    if (filename == nullptr) return core::fail("Invalid filename");
    const std::string* id = find_string_member(entry, "id");
    if (id == nullptr) return core::fail("Invalid attachment ID");
    std::string new_name = copy_identity(seed, "attachment", *id);
    if (const auto extension = file_extension(*filename)) {
      new_name += '.';
      new_name += *extension;
    }
    renames[*filename] = imported_file_name(new_name);
  }
  return renames;
}

core::Result<memos::IdMap> build_plan_id_map(const json& plans, std::string_view seed) {
  memos::IdMap map;
  for (const json& entry : plans) {
    const std::string* id = find_string_member(entry, "id");
    if (id == nullptr) return core::fail("Invalid plan");
    map[*id] = copy_identity(seed, "plan", *id);
  }
  return map;
}

}  // namespace

std::string copy_identity(std::string_view seed, std::string_view kind, std::string_view old_id) {
  std::string key = "[";
  core::json::append_escaped(key, seed);
  key += ',';
  core::json::append_escaped(key, kind);
  key += ',';
  core::json::append_escaped(key, old_id);
  key += ']';
  return "copy-" + core::sha256_hex(key);
}

std::string copy_title(const json& source_metadata) {
  const json* memo = find_member(source_metadata, "memo");
  const std::string* title = memo != nullptr ? find_string_member(*memo, "title") : nullptr;
  return (title != nullptr ? *title : std::string()) + " (copy)";
}

core::Result<PreparedMemoCopy> prepare_memo_copy(core::Connection& db, Document source, std::string_view seed,
                                                 const MemoCopyOptions& options) {
  const std::string source_id = std::move(source.id);
  const std::string memo_id = copy_identity(seed, "memo", source_id);
  // The source was handed over: its metadata becomes the copy's and changes in place.
  json metadata = std::move(source.metadata);
  const std::string title = options.title ? std::string(*options.title) : copy_title(metadata);
  std::optional<std::string> destination_folder_id;
  if (!options.as_draft) {
    if (const json* placement = find_member(metadata, "placement")) {
      if (const std::string* parent = find_string_member(*placement, "parent")) destination_folder_id = *parent;
    }
  }

  if (options.as_draft && metadata.is_object()) metadata["plans"] = json::array();

  memos::CopiedSelectionMaps maps;
  const json* selections = find_member(metadata, "selections");
  if (selections == nullptr || !selections->is_array()) return core::fail("Invalid selections");
  std::set<std::string> known_selections;
  for (const json& entry : *selections) {
    const std::string* id = find_string_member(entry, "id");
    if (id == nullptr) return core::fail("Invalid selection");
    maps.selection_id_map[*id] = copy_identity(seed, "selection", *id);
    known_selections.insert(*id);
  }

  // The text layers, body first; their old texts are kept for the rewrite pairs.
  std::vector<std::string> texts{std::move(source.body)};
  std::vector<const char*> layers{nullptr};
  if (const json* memo = find_member(metadata, "memo")) {
    for (const char* layer : kTextLayers) {
      if (const std::string* text = find_string_member(*memo, layer)) {
        texts.push_back(*text);
        layers.push_back(layer);
      }
    }
  }

  std::set<std::string> referenced;
  for (const std::string& text : texts) referenced.merge(memo_files::referenced_attachment_names(text));
  QUILLET_TRY(add_referenced_attachments(db, metadata, referenced));

  // Annotations of older texts that have no selection entry get one, so that they are copied like the others.
  for (const std::string& text : texts) {
    const std::vector<memos::LegacyAnchor> anchors =
        QUILLET_TRY(memos::merge_legacy_anchors(memos::read_annotation_link_attributes(text)));
    for (const memos::LegacyAnchor& anchor : anchors) {
      if (!maps.selection_id_map.contains(anchor.id))
        maps.selection_id_map[anchor.id] = copy_identity(seed, "selection", anchor.id);
      if (known_selections.insert(anchor.id).second) {
        metadata["selections"].push_back(json::object({{"id", anchor.id},
                                                       {"memo_id", source_id},
                                                       {"selected_text", anchor.text},
                                                       {"created_at", options.copied_at},
                                                       {"updated_at", options.copied_at}}));
      }
    }
  }

  const json* plans = find_member(metadata, "plans");
  if (plans == nullptr || !plans->is_array()) return core::fail("Invalid plans");
  maps.plan_id_map = QUILLET_TRY(build_plan_id_map(*plans, seed));

  const json* files = find_member(metadata, "files");
  if (files == nullptr || !files->is_array()) return core::fail("Invalid attachments");
  maps.attachment_renames = QUILLET_TRY(build_attachment_renames(*files, seed));

  maps.plan_selection_ids = QUILLET_TRY(memos::plan_selection_ids(*plans, maps.selection_id_map));

  const memos::RenameAttachmentReferences rename = memo_files::rename_attachment_references;
  PreparedMemoCopy copy;
  std::string body;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string rewritten =
        QUILLET_TRY(memos::rewrite_copied_text(texts[i], maps.selection_id_map, maps.plan_id_map,
                                               maps.plan_selection_ids, maps.attachment_renames, rename));
    if (layers[i] == nullptr) {
      body = rewritten;
    } else {
      metadata["memo"][layers[i]] = rewritten;
    }
    copy.text_rewrites.push_back({std::move(texts[i]), std::move(rewritten)});
  }

  QUILLET_TRY(memos::copy_selection_metadata(metadata, body, maps, memo_id, options.copied_at, rename));

  for (json& entry : metadata["files"]) {
    const std::string old_name = entry["filename"].get<std::string>();
    entry["id"] = copy_identity(seed, "attachment", entry["id"].get_ref<const std::string&>());
    entry["filename"] = maps.attachment_renames.at(old_name);
    entry["memo_id"] = memo_id;
    entry["created_at"] = options.copied_at;
  }

  json& memo = *QUILLET_TRY(memo_fields(metadata));
  memo["id"] = memo_id;
  memo["title"] = title;
  memo["created_at"] = options.copied_at;
  memo["last_edited_at"] = options.copied_at;
  memo["memo_completed_at"] = options.as_draft ? json(nullptr) : json(options.copied_at);
  memo["source_type"] = options.source_type ? json(*options.source_type) : json(nullptr);
  memo["is_fast_record"] = options.as_draft ? 1 : 0;
  memo["voice_source_memo_id"] = nullptr;
  memo["external_memo"] = nullptr;

  if (options.as_draft) {
    metadata["placement"] = {{"parent", nullptr}, {"position", nullptr}};
    metadata["tags"] = json::array();
    metadata["categories"] = json::array();
    metadata["audio"] = nullptr;
  }
  metadata["links"] = json::array();
  metadata["selectionLinks"] = json::array();
  metadata["notifications"] = json::array();

  copy.document = QUILLET_TRY(make_document("note", memo_id, std::move(metadata), std::move(body)));
  copy.destination_folder_id = std::move(destination_folder_id);
  copy.attachment_renames = std::move(maps.attachment_renames);
  copy.as_draft = options.as_draft;
  return copy;
}

core::Result<PreparedMemoCopy> prepare_memo_copy_with_text(core::Connection& db, Document source,
                                                           std::string_view seed, const MemoCopyTexts& texts) {
  // Metadata that is not an object cannot take the texts; prepare_memo_copy refuses it.
  if (source.metadata.is_object()) {
    json& memo = *QUILLET_TRY(memo_fields(source.metadata));
    source.body = std::string(texts.processed_text);
    memo["processed_text"] = texts.processed_text;
    memo["source_text"] = texts.source_text;
    memo["last_text_layer"] =
        !texts.processed_text.empty() && texts.processed_text != texts.source_text ? "processed" : "source";
    memo["is_pinned"] = 0;
    if (texts.config_json) memo["config_json"] = *texts.config_json;
  }
  return prepare_memo_copy(db, std::move(source), seed,
                           {.copied_at = texts.copied_at,
                            .title = texts.title,
                            .source_type = texts.source_type,
                            .as_draft = true});
}

}  // namespace quillet::documents
