#include "documents/shared_folders/registry.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/json/codec_io.h"
#include "core/json/decoder.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/uuid.h"

namespace quillet::documents {

const core::json::RecordSpec& describe(const SharedFolder*) {
  static const auto spec = core::json::record<SharedFolder>("SharedFolder", core::json::closed)
                               .field<&SharedFolder::id>("id")
                               .field<&SharedFolder::name>("name")
                               .field<&SharedFolder::location>("location")
                               .field<&SharedFolder::connected>("connected")
                               .field<&SharedFolder::paused>("paused")
                               .field<&SharedFolder::sync_local>("sync_local", core::json::defaulted)
                               .field<&SharedFolder::checkpoint_namespace>("checkpoint_namespace")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const Registry*) {
  static const auto spec = core::json::record<Registry>("Registry", core::json::closed)
                               .field<&Registry::schema_version>("schema_version")
                               .field<&Registry::routing_revision>("routing_revision")
                               .field<&Registry::interval_minutes>("interval_minutes")
                               .field<&Registry::auto_merge_simple>("auto_merge_simple")
                               .field<&Registry::default_folder_id>("default_folder_id", core::json::omit_none)
                               .field<&Registry::folders>("folders")
                               .field<&Registry::links>("links")
                               .field<&Registry::excluded_paths>("excluded_paths", core::json::defaulted, core::json::omit_empty)
                               .build();
  return spec;
}

core::Result<void> create_sync_local_table(core::Connection& c) {
  return c.execute("CREATE TABLE IF NOT EXISTS sync_local(key TEXT PRIMARY KEY,value TEXT NOT NULL)");
}

namespace {

// Each list of withdrawn folders as a set: ascending, without repeats.
void normalise_excluded_paths(Registry& registry) {
  for (auto& [path, ids] : registry.excluded_paths) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  }
}

// Sets sync_local on the first folder named by the older default folder id, then drops the id.
void fold_default_folder(Registry& registry) {
  if (!registry.default_folder_id) return;
  for (SharedFolder& folder : registry.folders) {
    if (folder.id == *registry.default_folder_id) {
      folder.sync_local = true;
      break;
    }
  }
  registry.default_folder_id.reset();
}

bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_valid_folder_name(std::string_view name) {
  if (core::trim(name).empty() || !core::is_valid_utf8(name)) return false;
  for (std::size_t i = 0; i < name.size();) {
    const core::DecodedChar c = *core::decode_char(name, i);
    if (is_control_char(c.value)) return false;
    i += c.length;
  }
  return true;
}

bool is_valid_namespace_text(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return core::is_ascii_alnum(c) || c == '-'; });
}

}  // namespace

core::Result<Registry> load_shared_folder_registry(core::Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT value FROM sync_local WHERE key=?1"));
  QUILLET_TRY(st.bind_text(1, kSharedFolderRegistryKey));
  auto stored = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.read<std::string>(0); }));
  if (!stored) {
    Registry registry;
    QUILLET_TRY(validate_shared_folder_registry(registry));
    return registry;
  }
  const std::string text = QUILLET_TRY(std::move(*stored));
  auto decoded = core::json::decode_text<Registry>(text);
  if (!decoded) return core::fail(decoded.error().message);
  Registry& registry = *decoded;
  normalise_excluded_paths(registry);
  QUILLET_TRY(validate_shared_folder_registry(registry));
  fold_default_folder(registry);
  return std::move(registry);
}

core::Result<bool> shared_folder_registry_exists(core::Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM sync_local WHERE key=?1)"));
  QUILLET_TRY(st.bind_text(1, kSharedFolderRegistryKey));
  const auto exists = QUILLET_TRY(st.query_one([](const core::Statement& row) { return row.column_int64(0); }));
  return exists.value_or(0) != 0;
}

core::Result<void> validate_shared_folder_registry(const Registry& registry) {
  if (registry.schema_version != 1) return core::fail("Unsupported Shared folders settings version");
  if (registry.interval_minutes < 1 || registry.interval_minutes > 10) {
    return core::fail("Sync interval must be between 1 and 10 minutes");
  }
  std::set<std::string_view> ids;
  std::set<std::string_view> namespaces;
  for (const SharedFolder& folder : registry.folders) {
    if (auto parsed = core::Uuid::parse_lenient(folder.id); !parsed) {
      return core::fail(std::move(parsed).error().wrap("Invalid Shared folder ID"));
    }
    if (!ids.insert(folder.id).second) return core::fail("Duplicate Shared folder ID");
    if (!is_valid_folder_name(folder.name)) return core::fail("Invalid Shared folder name");
    if (folder.connected && folder.location.empty()) return core::fail("Connected folder requires a location");
    if (!is_valid_namespace_text(folder.checkpoint_namespace) || !namespaces.insert(folder.checkpoint_namespace).second) {
      return core::fail("Invalid or duplicate checkpoint namespace");
    }
  }
  if (registry.default_folder_id && !ids.contains(*registry.default_folder_id)) {
    return core::fail("Unknown default Shared folder");
  }
  for (const auto& [path, excluded] : registry.excluded_paths) {
    QUILLET_TRY(validate_shared_folder_document_path(path));
    std::vector<std::string_view> sorted(excluded.begin(), excluded.end());
    std::sort(sorted.begin(), sorted.end());
    for (std::string_view id : sorted) {
      if (!ids.contains(id)) return core::fail("Unknown cleanup destination");
    }
  }
  std::set<std::pair<std::string_view, std::string_view>> links;
  for (const SharedFolderLink& link : registry.links) {
    const bool valid = link.first < link.second && ids.contains(link.first) && ids.contains(link.second) &&
                       links.emplace(link.first, link.second).second;
    if (!valid) return core::fail("Invalid or duplicate Shared folder link");
  }
  return {};
}

core::Result<void> validate_shared_folder_document_path(std::string_view path) {
  const std::size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view directory = path.substr(0, slash);
    const std::string_view file = path.substr(slash + 1);
    const std::string_view ending = directory == "notes" || directory == "runs"       ? ".md"
                                    : directory == "folders" || directory == "labels" ? ".json"
                                                                                      : "";
    if (!ending.empty() && file.ends_with(ending) && file.find_first_of("/\\:") == std::string_view::npos) return {};
  }
  return core::fail("Invalid Shared folder document path");
}

core::Result<void> save_shared_folder_registry(core::Connection& c, const Registry& registry) {
  QUILLET_TRY(validate_shared_folder_registry(registry));
  Registry stored = registry;
  fold_default_folder(stored);
  normalise_excluded_paths(stored);
  auto st = QUILLET_TRY(c.prepare(
      "INSERT INTO sync_local(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value"));
  QUILLET_TRY(st.bind_all(kSharedFolderRegistryKey, core::json::to_text(stored)));
  QUILLET_TRY(st.step());
  return c.execute("INSERT INTO document_routing_dirty(path) VALUES('') ON CONFLICT DO NOTHING");
}

}  // namespace quillet::documents

namespace quillet::core::json {

using documents::SharedFolderLink;

bool Codec<SharedFolderLink>::decode(Decoder& d, SharedFolderLink& out) {
  std::vector<std::string> pair;
  if (!Codec<std::vector<std::string>>::decode(d, pair)) return false;
  if (pair.size() != 2) return d.fail(fmt::format("invalid length {}, expected a pair of folder ids", pair.size()));
  out = SharedFolderLink{std::move(pair[0]), std::move(pair[1])};
  return true;
}

void Codec<SharedFolderLink>::to_value(const SharedFolderLink& v, Json& out) { out = Json::array({v.first, v.second}); }

void Codec<SharedFolderLink>::write(const SharedFolderLink& v, TextWriter& w) {
  detail::write_begin_array(w);
  detail::write_string(w, v.first);
  detail::write_string(w, v.second);
  detail::write_end_array(w);
}

void Codec<SharedFolderLink>::schema(SchemaContext& ctx, Json& out) {
  Codec<std::vector<std::string>>::schema(ctx, out);
  out["minItems"] = 2;
  out["maxItems"] = 2;
}

}  // namespace quillet::core::json
