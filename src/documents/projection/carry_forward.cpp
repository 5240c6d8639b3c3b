#include "documents/projection/carry_forward.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/store/database_operations.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/projection/comparison.h"
#include "documents/projection/projection.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/placement.h"

namespace quillet::documents {

using nlohmann::json;

namespace {

// Whether the document's file lies in `area` of the document store (symbolic links followed). Only "not found"
// means absent: any other failure to look (a loop of links, an unreadable folder) is an error, so that a reference
// or an origin is never decided on a folder that could not be read.
core::Result<bool> store_path_exists(std::string_view area, std::string_view kind, std::string_view id) {
  return store_entry_exists(document_store_dir() / std::string(area) / document_relative_path(kind, id));
}

// The array under `key` of `object`, or "Missing " + key.
core::Result<const json*> required_array(const json& object, std::string_view key) {
  const json* found = core::json::find_member(object, key);
  if (found == nullptr || !found->is_array()) return core::fail(core::concat({"Missing ", key}));
  return found;
}

// Strings in ascending byte order, anything else before them.
void sort_label_ids(json& ids) {
  std::stable_sort(ids.begin(), ids.end(), [](const json& a, const json& b) {
    if (!a.is_string() || !b.is_string()) return !a.is_string() && b.is_string();
    return a.get_ref<const std::string&>() < b.get_ref<const std::string&>();
  });
}

bool contains_equal(const json& array, const json& element) {
  return std::any_of(array.begin(), array.end(),
                     [&](const json& present) { return core::json::json_equal(present, element); });
}

// Where a value sits in the metadata, as far as members that only the projection decides are concerned: the
// metadata object itself (a run's "assistantChatId") and the entries of its "files" list ("missing" while the
// file is gone, "dependencies" of a drawing that has an asset).
enum class MergePlace { metadata, files_list, file_entry, elsewhere };

bool projection_owned(MergePlace place, std::string_view name) {
  if (place == MergePlace::metadata) return name == "assistantChatId";
  if (place == MergePlace::file_entry) return name == "missing" || name == "dependencies";
  return false;
}

void merge_forward(const json& previous, json& next, MergePlace place) {
  if (previous.is_object() && next.is_object()) {
    for (const auto& [name, value] : previous.items()) {
      auto present = next.find(name);
      if (present != next.end()) {
        const bool files = place == MergePlace::metadata && name == "files";
        merge_forward(value, *present, files ? MergePlace::files_list : MergePlace::elsewhere);
      } else if (!projection_owned(place, name)) {
        next[name] = value;
      }
    }
  } else if (previous.is_array() && next.is_array()) {
    const MergePlace elements = place == MergePlace::files_list ? MergePlace::file_entry : MergePlace::elsewhere;
    for (json& element : next) {
      const json* id = core::json::find_member(element, "id");
      if (id == nullptr) continue;
      for (const json& old : previous) {
        const json* old_id = core::json::find_member(old, "id");
        if (old_id != nullptr && core::json::json_equal(*old_id, *id)) {
          merge_forward(old, element, elements);
          break;
        }
      }
    }
  }
}

}  // namespace

core::Result<void> record_new_local_origin(core::Connection& db, const Document& document) {
  if (document.kind != "note" && document.kind != "folder") return {};
  if (QUILLET_TRY(store_path_exists("trash", document.kind, document.id))) return {};
  if (QUILLET_TRY(store_path_exists("recovery", document.kind, document.id))) return {};
  return record_document_origin(db, document_relative_path(document.kind, document.id), kLocalAssignment);
}

void carry_forward_metadata(const json& previous, json& next) { merge_forward(previous, next, MergePlace::metadata); }

core::Result<void> keep_archived_references(core::Connection& db, const Document& previous, Document& next,
                                            bool structure) {
  const json& old = previous.metadata;
  json& fresh = next.metadata;

  if (structure) {
    const json* placement = core::json::find_member(old, "placement");
    const std::string* parent = placement == nullptr ? nullptr : core::json::find_string_member(*placement, "parent");
    if (parent != nullptr && *parent != "group_root") {
      const bool exists =
          QUILLET_TRY(sqlite_query_flag(db, "SELECT EXISTS(SELECT 1 FROM memo_groups WHERE id=?1)", {*parent}));
      if (!exists && is_safe_document_id(*parent) && !QUILLET_TRY(store_path_exists("trash", "folder", *parent))) {
        fresh["placement"] = *placement;
      }
    }
  }

  struct LabelMember {
    const char* member;
    const char* table;
    const char* kind;
  };
  for (const LabelMember& label : {LabelMember{"tags", "tags", "tag"}, LabelMember{"categories", "categories", "category"}}) {
    const json* ids = QUILLET_TRY(required_array(old, label.member));
    const std::string sql = core::concat({"SELECT EXISTS(SELECT 1 FROM document_label_ids m JOIN ", label.table,
                                          " l ON l.id=m.local_id WHERE m.portable_id=?1 AND m.kind=?2)"});
    for (const json& id : *ids) {
      if (!id.is_string()) return core::fail("Invalid label reference");
      const std::string& text = id.get_ref<const std::string&>();
      const bool exists = QUILLET_TRY(sqlite_query_flag(db, sql, {text, std::string(label.kind)}));
      auto target = fresh.find(label.member);
      if (target == fresh.end() || !target->is_array()) return core::fail("Invalid labels");
      if (exists || !is_safe_document_id(text) || QUILLET_TRY(store_path_exists("trash", "label", text))) continue;
      if (!contains_equal(*target, id)) {
        target->push_back(id);
        sort_label_ids(*target);
      }
    }
  }

  for (const json& link : *QUILLET_TRY(required_array(old, "links"))) {
    const std::string* memo = core::json::find_string_member(link, "memo_b_id");
    if (memo == nullptr) return core::fail("Invalid link");
    const bool exists = QUILLET_TRY(sqlite_query_flag(db, "SELECT EXISTS(SELECT 1 FROM memos WHERE id=?1)", {*memo}));
    auto target = fresh.find("links");
    if (target == fresh.end() || !target->is_array()) return core::fail("Invalid links");
    if (!exists && !contains_equal(*target, link)) target->push_back(link);
  }

  for (const json& link : *QUILLET_TRY(required_array(old, "selectionLinks"))) {
    const std::string* first = core::json::find_string_member(link, "selection_a_id");
    const std::string* second = core::json::find_string_member(link, "selection_b_id");
    if (first == nullptr || second == nullptr) return core::fail("Invalid selection link");
    constexpr std::string_view kSelectionExists = "SELECT EXISTS(SELECT 1 FROM memo_selections WHERE id=?1)";
    const bool first_exists = QUILLET_TRY(sqlite_query_flag(db, kSelectionExists, {*first}));
    const bool second_exists = QUILLET_TRY(sqlite_query_flag(db, kSelectionExists, {*second}));
    auto target = fresh.find("selectionLinks");
    if (target == fresh.end() || !target->is_array()) return core::fail("Invalid links");
    if (first_exists && !second_exists && !contains_equal(*target, link)) target->push_back(link);
  }
  return {};
}

void stamp_settings_modified_at(const std::optional<Document>& previous, Document& next, core::UtcInstant now) {
  if (previous && core::json::json_equal(document_settings_version(*previous), document_settings_version(next))) {
    return;
  }
  core::UtcInstant stamp = now;
  if (previous) {
    if (const std::string* last = core::json::find_string_member(previous->metadata, "settings_modified_at")) {
      if (auto parsed = core::parse_rfc3339(*last)) stamp = std::max(stamp, *parsed + std::chrono::milliseconds(1));
    }
  }
  next.metadata["settings_modified_at"] = core::format_rfc3339(stamp);
}

core::Result<void> apply_note_text_layers(core::Connection& db, const Document& note) {
  const json* memo = core::json::find_member(note.metadata, "memo");
  core::Statement select = QUILLET_TRY(db.prepare("SELECT content FROM memos WHERE id=?1"));
  QUILLET_TRY(select.bind_all(note.id));
  auto row = QUILLET_TRY(select.query_one([](const core::Statement& r) { return r.read<std::string>(0); }));
  if (!row) return core::fail("Query returned no rows");
  const std::string content = QUILLET_TRY(std::move(*row));
  if (content != note.body) {
    (void)delete_memo_vector_chunks(db, note.id);
    core::Statement drop = QUILLET_TRY(db.prepare("DELETE FROM memo_embedding_meta WHERE memo_id = ?1"));
    QUILLET_TRY(drop.bind_all(note.id));
    QUILLET_TRY(drop.step());
  }
  const std::string* source = memo == nullptr ? nullptr : core::json::find_string_member(*memo, "source_text");
  const std::string* processed = memo == nullptr ? nullptr : core::json::find_string_member(*memo, "processed_text");
  auto layer = [](const std::string* text) {
    return text == nullptr ? std::nullopt : std::optional<std::string_view>(*text);
  };
  core::Statement update = QUILLET_TRY(
      db.prepare("UPDATE memos SET content=?2,source_text=?3,processed_text=?4 WHERE id=?1 AND (content IS NOT ?2 "
                 "OR source_text IS NOT ?3 OR processed_text IS NOT ?4)"));
  QUILLET_TRY(update.bind_all(note.id, note.body, layer(source), layer(processed)));
  QUILLET_TRY(update.step());
  return {};
}

}  // namespace quillet::documents
