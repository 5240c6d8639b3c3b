#include "documents/startup/folder_index.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "documents/store/document_rows.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

const std::string* text_member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// Parent -> (position, member) of every placed folder and note.
using Members = std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>>;

void place(Members& members, const json& metadata, std::string member) {
  const json* placement = metadata.is_object() && metadata.contains("placement") ? &metadata["placement"] : nullptr;
  const std::string* parent = placement != nullptr ? text_member(*placement, "parent") : nullptr;
  if (parent == nullptr) return;
  const auto position = placement->find("position");
  const std::int64_t at = position != placement->end() && position->is_number_integer() ? position->get<std::int64_t>() : 0;
  members[*parent].emplace_back(at, std::move(member));
}

core::Result<void> run(core::Connection& c, std::string_view sql, const std::vector<std::string>& values) {
  auto st = QUILLET_TRY(c.prepare(sql));
  for (std::size_t i = 0; i < values.size(); ++i) QUILLET_TRY(st.bind_text(static_cast<int>(i + 1), values[i]));
  QUILLET_TRY(st.step());
  return {};
}

}  // namespace

core::Result<void> apply_folders_and_links(core::Connection& c, const DocumentMap& documents) {
  std::vector<std::string> folders;
  Members members;
  for (const auto& [path, document] : documents) {
    if (document.kind == "folder") {
      folders.push_back(document.id);
      place(members, document.metadata, document.id);
    } else if (document.kind == "note") {
      place(members, document.metadata, core::concat({"memo_", document.id}));
    }
  }
  QUILLET_TRY(c.execute("CREATE TEMP TABLE IF NOT EXISTS startup_kept_folders(id TEXT PRIMARY KEY); "
                        "DELETE FROM startup_kept_folders;"));
  for (const std::string& id : folders) QUILLET_TRY(run(c, "INSERT OR IGNORE INTO startup_kept_folders VALUES(?1)", {id}));
  QUILLET_TRY(c.execute("DELETE FROM memo_groups WHERE id!='group_root' AND id NOT IN (SELECT id FROM "
                        "startup_kept_folders); DROP TABLE startup_kept_folders;"));
  for (const auto& [path, document] : documents) {
    if (document.kind != "folder") continue;
    json row = json::object();
    row["id"] = document.id;
    for (const char* key : {"name", "show_as_single", "created_at", "updated_at"}) {
      if (document.metadata.contains(key)) row[key] = document.metadata[key];
    }
    QUILLET_TRY(upsert_document_row(c, "memo_groups", "id,name,show_as_single,created_at,updated_at", row, "id"));
  }
  QUILLET_TRY(c.execute("UPDATE memo_groups SET content='[]'"));
  for (auto& [parent, list] : members) {
    std::sort(list.begin(), list.end());
    json content = json::array();
    for (const auto& [position, member] : list) content.push_back(member);
    QUILLET_TRY(run(c, "UPDATE memo_groups SET content=?2 WHERE id=?1", {parent, core::json::write_compact(content)}));
  }

  QUILLET_TRY(c.execute("DELETE FROM memo_connections; DELETE FROM memo_selection_connections;"));
  for (const auto& [path, document] : documents) {
    if (document.kind != "note" || !document.metadata.is_object()) continue;
    const auto links = document.metadata.find("links");
    if (links != document.metadata.end() && links->is_array()) {
      for (const json& link : *links) {
        const std::string* other = text_member(link, "memo_b_id");
        const std::string* created = text_member(link, "created_at");
        if (other == nullptr || created == nullptr) continue;
        QUILLET_TRY(run(c,
                        "INSERT OR IGNORE INTO memo_connections(memo_a_id,memo_b_id,created_at) SELECT ?1,?2,?3 "
                        "WHERE EXISTS(SELECT 1 FROM memos WHERE id=?1) AND EXISTS(SELECT 1 FROM memos WHERE id=?2)",
                        {document.id, *other, *created}));
      }
    }
    const auto selection_links = document.metadata.find("selectionLinks");
    if (selection_links != document.metadata.end() && selection_links->is_array()) {
      for (const json& link : *selection_links) {
        const std::string* a = text_member(link, "selection_a_id");
        const std::string* b = text_member(link, "selection_b_id");
        if (a == nullptr || b == nullptr) continue;
        QUILLET_TRY(run(c,
                        "INSERT OR IGNORE INTO memo_selection_connections(selection_a_id,selection_b_id) SELECT ?1,?2 "
                        "WHERE EXISTS(SELECT 1 FROM memo_selections WHERE id=?1) AND "
                        "EXISTS(SELECT 1 FROM memo_selections WHERE id=?2)",
                        {*a, *b}));
      }
    }
  }
  return {};
}

}  // namespace quillet::documents
