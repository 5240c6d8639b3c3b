#include "documents/comparison/comparison_context.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "core/json/members.h"
#include "core/text.h"
#include "db/db.h"
#include "documents/codec/verified_loading.h"
#include "documents/projection/comparison.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

using core::json::find_string_member;

// The member `key` of `object` when it is an array.
const nlohmann::json* array_member(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = core::json::find_member(object, key);
  return value != nullptr && value->is_array() ? value : nullptr;
}

std::optional<std::string> placement_parent(const nlohmann::json& metadata) {
  if (!metadata.is_object()) return std::nullopt;
  auto placement = metadata.find("placement");
  if (placement == metadata.end()) return std::nullopt;
  const std::string* parent = find_string_member(*placement, "parent");
  if (!parent || *parent == "group_root") return std::nullopt;
  return *parent;
}

bool selection_present(const std::map<std::string, Document>& related, const std::string& id) {
  for (const auto& [path, document] : related) {
    if (const nlohmann::json* selections = array_member(document.metadata, "selections")) {
      for (const nlohmann::json& s : *selections) {
        if (const std::string* sid = find_string_member(s, "id"); sid && *sid == id) return true;
      }
    }
  }
  return false;
}

bool linked_selection_missing(const std::set<std::string>& linked, const std::map<std::string, Document>& related) {
  return std::any_of(linked.begin(), linked.end(), [&](const std::string& id) { return !selection_present(related, id); });
}

// Reads and decodes `path`; none when it cannot be read, decoded or names another document.
std::optional<Document> read_related(const ComparisonDocumentSource& source, const std::string& path) {
  auto bytes = source(path);
  if (!bytes) return std::nullopt;
  auto document = decode_external_document(*bytes);
  if (!document || document_relative_path(document->kind, document->id) != path) return std::nullopt;
  return std::move(*document);
}

// The memos of the linked selections and, for a label side, of the label; nothing when a query fails.
std::vector<std::string> database_paths(db::AppDatabase& database, const std::set<std::string>& linked,
                                        std::string_view side_path) {
  auto found = database.with_connection([&](core::Connection& c) -> core::Result<std::vector<std::string>> {
    std::vector<std::string> paths;
    for (const std::string& id : linked) {
      auto st = QUILLET_TRY(c.prepare("SELECT memo_id FROM memo_selections WHERE id=?1"));
      QUILLET_TRY(st.bind_all(id));
      while (QUILLET_TRY(st.step()) == core::Step::row) {
        paths.push_back(document_relative_path("note", QUILLET_TRY(st.read<std::string>(0))));
      }
    }
    if (side_path.starts_with("labels/")) {
      std::string_view label = side_path;
      while (label.starts_with("labels/")) label.remove_prefix(7);
      while (label.ends_with(".json")) label.remove_suffix(5);
      auto st = QUILLET_TRY(c.prepare(
          "SELECT DISTINCT memo_id FROM (SELECT mt.memo_id, 'tag' kind, mt.tag_id local_id FROM memo_tags mt UNION "
          "ALL SELECT mc.memo_id, 'category' kind, mc.category_id local_id FROM memo_categories mc) m JOIN "
          "document_label_ids l ON l.kind=m.kind AND l.local_id=m.local_id WHERE l.portable_id=?1"));
      QUILLET_TRY(st.bind_all(std::string(label)));
      for (std::size_t n = 0; n < kContextMemosPerLabel && QUILLET_TRY(st.step()) == core::Step::row; ++n) {
        paths.push_back(document_relative_path("note", QUILLET_TRY(st.read<std::string>(0))));
      }
    }
    return paths;
  });
  return found ? std::move(*found) : std::vector<std::string>();
}

}  // namespace

nlohmann::json related_document_json(const Document& document) {
  const std::string_view text = core::cut_chars(document.body, kContextTextChars);
  nlohmann::json object = nlohmann::json::object();
  object["id"] = document.id;
  object["kind"] = document.kind;
  object["metadata"] = comparison_metadata(document);
  object["text"] = std::string(text);
  object["truncated"] = text.size() < document.body.size();
  return object;
}

void gather_comparison_context(ComparisonSide& side, const std::vector<std::string>& available,
                               const ComparisonDocumentSource& source, db::AppDatabase& database) {
  if (!side.metadata) return;
  const nlohmann::json& metadata = *side.metadata;

  std::vector<std::string> pending;
  if (auto parent = placement_parent(metadata)) pending.push_back(document_relative_path("folder", *parent));
  for (const char* key : {"tags", "categories"}) {
    if (const nlohmann::json* ids = array_member(metadata, key)) {
      for (const nlohmann::json& id : *ids) {
        if (id.is_string()) pending.push_back(document_relative_path("label", id.get_ref<const std::string&>()));
      }
    }
  }
  if (const nlohmann::json* links = array_member(metadata, "links")) {
    for (const nlohmann::json& link : *links) {
      if (const std::string* memo = find_string_member(link, "memo_b_id")) pending.push_back(document_relative_path("note", *memo));
    }
  }
  if (const std::string* memo = find_string_member(metadata, "memo_id")) pending.push_back(document_relative_path("note", *memo));

  std::set<std::string> own;
  if (const nlohmann::json* selections = array_member(metadata, "selections")) {
    for (const nlohmann::json& s : *selections) {
      if (const std::string* id = find_string_member(s, "id")) own.insert(*id);
    }
  }
  std::set<std::string> linked;
  if (const nlohmann::json* links = array_member(metadata, "selectionLinks")) {
    for (const nlohmann::json& link : *links) {
      for (const char* end : {"selection_a_id", "selection_b_id"}) {
        if (const std::string* id = find_string_member(link, end); id && !own.contains(*id)) linked.insert(*id);
      }
    }
  }
  if (!linked.empty() || side.path.starts_with("labels/")) {
    for (std::string& path : database_paths(database, linked, side.path)) pending.push_back(std::move(path));
  }

  const std::set<std::string_view> present(available.begin(), available.end());
  std::set<std::string> visited;
  std::map<std::string, Document> related;
  std::vector<std::string> issues;
  while (!pending.empty()) {
    std::string path = std::move(pending.back());
    pending.pop_back();
    if (path == side.path || !visited.insert(path).second) continue;
    if (visited.size() > kContextVisitedPaths) {
      issues.emplace_back("Some context was omitted; open the related memo separately.");
      break;
    }
    if (!present.contains(path)) {
      issues.push_back(core::concat({"Related document is unavailable: ", path}));
      continue;
    }
    std::optional<Document> document = read_related(source, path);
    if (!document) {
      issues.push_back(core::concat({"Could not read related document: ", path}));
      continue;
    }
    if (auto parent = placement_parent(document->metadata)) {
      pending.push_back(document_relative_path("folder", *parent));
    }
    related.emplace(std::move(path), std::move(*document));
  }

  if (linked_selection_missing(linked, related)) {
    const std::size_t budget = visited.size() >= kContextConsideredPaths ? 0 : kContextConsideredPaths - visited.size();
    std::vector<std::string_view> candidates;
    for (const std::string& path : available) {
      if (candidates.size() >= budget) break;
      if (path.starts_with("notes/") && path != side.path && !visited.contains(path)) candidates.push_back(path);
    }
    for (std::string_view candidate : candidates) {
      std::optional<Document> document = read_related(source, std::string(candidate));
      if (!document) continue;
      bool holds = false;
      if (const nlohmann::json* selections = array_member(document->metadata, "selections")) {
        for (const nlohmann::json& s : *selections) {
          if (const std::string* id = find_string_member(s, "id"); id && linked.contains(*id)) holds = true;
        }
      }
      if (!holds) continue;
      if (related.size() >= kContextRelatedDocuments) {
        issues.emplace_back("Some linked memos were omitted from this preview.");
        break;
      }
      related.emplace(std::string(candidate), std::move(*document));
      if (!linked_selection_missing(linked, related)) break;
    }
    if (linked_selection_missing(linked, related)) issues.emplace_back("A linked passage is unavailable in this preview.");
  }

  side.context.documents.clear();
  for (const auto& [path, document] : related) side.context.documents.push_back(related_document_json(document));
  side.context.issues = std::move(issues);
}

core::Result<std::vector<std::string>> list_library_documents(const std::filesystem::path& library_dir) {
  std::vector<std::string> paths;
  for (const char* folder : {"notes", "folders", "labels", "runs"}) {
    const std::filesystem::path dir = library_dir / folder;
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) continue;
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return core::fail(core::concat({"Cannot open ", dir.string(), ": ", std::strerror(errno)}));
    while (const dirent* entry = ::readdir(handle)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool regular = entry->d_type == DT_REG;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat own {};
        regular = ::lstat((dir / std::string(name)).c_str(), &own) == 0 && S_ISREG(own.st_mode);
      }
      if (!regular || !core::is_valid_utf8(name) || !is_safe_document_id(name)) continue;
      paths.push_back(core::concat({folder, "/", name}));
    }
    ::closedir(handle);
  }
  return paths;
}

ComparisonDocumentSource library_document_source(std::filesystem::path library_dir) {
  return [library_dir = std::move(library_dir)](std::string_view relative) {
    return read_document_file(library_dir / std::string(relative));
  };
}

}  // namespace quillet::documents
