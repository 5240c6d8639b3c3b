#include "documents/projection/projection.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/json/members.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/uuid.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "documents/assets/assets.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/processing_options.h"
#include "documents/codec/verified_loading.h"
#include "documents/store/files.h"
#include "documents/store/paths.h"
#include "documents/projection/embedded.h"
#include "documents/projection/notifications.h"

namespace quillet::documents {

using nlohmann::json;

namespace {

constexpr std::string_view kProjectedMemoColumns =
    "id,title,created_at,is_fast_record,source_text,processed_text,last_text_layer,source_type,is_pinned,"
    "custom_action_text,config_json,memo_completed_at,audio_duration_seconds,transcription_duration_ms,"
    "llm_duration_ms,last_edited_at,external_memo,voice_source_memo_id";

core::Result<std::vector<json>> rows(core::Connection& db, std::string_view sql, std::string_view id) {
  return sqlite_query_json_rows(db, sql, {std::string(id)});
}

core::Result<json> plan_rows(core::Connection& db, std::string_view memo_id) {
  json plans = json::array();
  for (json& plan : QUILLET_TRY(rows(db,
                                     "SELECT id,owner_memo_id,selection_id,kind,due_date,custom_action_text,created_at,"
                                     "updated_at FROM memo_plans WHERE owner_memo_id=?1 ORDER BY id",
                                     memo_id))) {
    const std::string* id = core::json::find_string_member(plan, "id");
    if (id == nullptr) return core::fail("Invalid plan ID");
    const std::string plan_id = *id;
    plan["alerts"] = QUILLET_TRY(
        rows(db, "SELECT minutes_before FROM memo_plan_alerts WHERE plan_id=?1 ORDER BY minutes_before", plan_id));
    std::vector<json> recurrence = QUILLET_TRY(rows(db,
                                                    "SELECT recurrence_type,interval_value,custom_unit,end_date,"
                                                    "max_occurrences FROM memo_plan_recurrence WHERE plan_id=?1",
                                                    plan_id));
    plan["recurrence"] = recurrence.empty() ? json(nullptr) : std::move(recurrence.front());
    plan["completions"] = QUILLET_TRY(rows(
        db, "SELECT instance_date,completed_at FROM memo_plan_completions WHERE plan_id=?1 ORDER BY instance_date",
        plan_id));
    plans.push_back(std::move(plan));
  }
  return plans;
}

core::Result<json> label_ids(core::Connection& db, std::string_view memo_id, std::string_view table,
                             std::string_view column, std::string_view kind) {
  std::vector<std::string> ids;
  const std::string sql = fmt::format("SELECT {} AS id FROM {} WHERE memo_id=?1 ORDER BY {}", column, table, column);
  for (const json& row : QUILLET_TRY(rows(db, sql, memo_id))) {
    const json& id = row.at("id");
    if (!id.is_number_integer() || (id.is_number_unsigned() && id.get<std::uint64_t>() > INT64_MAX)) {
      return core::fail("Invalid label ID");
    }
    ids.push_back(QUILLET_TRY(portable_label_id(db, kind, id.get<std::int64_t>())));
  }
  std::sort(ids.begin(), ids.end());
  return json(ids);
}

// Asset references of the attachments of the last published copy of a note, by file name; loaded at the first
// attachment that is missing, when the library holds a copy.
class PublishedAssets {
 public:
  explicit PublishedAssets(std::string_view memo_id) : memo_id_(memo_id) {}

  core::Result<std::optional<std::string>> asset_for(std::string_view filename) {
    if (!loaded_) {
      QUILLET_TRY(load());
      loaded_ = true;
    }
    auto found = assets_.find(std::string(filename));
    if (found == assets_.end()) return std::nullopt;
    return found->second;
  }

 private:
  core::Result<void> load() {
    const std::filesystem::path path = document_store_dir() / "library" / document_relative_path("note", memo_id_);
    // Only "not found" means there is no copy: a library that cannot be looked into must not make an
    // attachment look lost for good.
    if (!QUILLET_TRY(core::is_regular_file_at(path, false))) return {};
    const Document published = QUILLET_TRY(load_document_file(path));
    const json* files = core::json::find_member(published.metadata, "files");
    if (files == nullptr || !files->is_array()) return {};
    for (const json& entry : *files) {
      const std::string* name = core::json::find_string_member(entry, "filename");
      const std::string* asset = core::json::find_string_member(entry, "asset");
      if (name != nullptr && asset != nullptr) assets_.try_emplace(*name, *asset);
    }
    return {};
  }

  std::string memo_id_;
  bool loaded_ = false;
  std::map<std::string, std::string> assets_;
};

// The first object of the reviewed document's "files" with the entry's id and stored file name.
const json* find_reviewed_file_entry(const Document& reviewed, const json& entry) {
  const json* files = core::json::find_member(reviewed.metadata, "files");
  if (files == nullptr || !files->is_array()) return nullptr;
  for (const json& candidate : *files) {
    const json* id = core::json::find_member(candidate, "id");
    const json* filename = core::json::find_member(candidate, "filename");
    if (id != nullptr && filename != nullptr && core::json::json_equal(*id, entry.at("id")) &&
        core::json::json_equal(*filename, entry.at("filename"))) {
      return &candidate;
    }
  }
  return nullptr;
}

core::Result<json> attachment_entries(core::Connection& db, std::string_view memo_id, std::string& body, json& memo,
                                      const Document* reviewed) {
  json files = json::array();
  PublishedAssets published(memo_id);
  for (json& entry : QUILLET_TRY(rows(db,
                                      "SELECT id,memo_id,filename,original_name,mime_type,created_at FROM memo_files "
                                      "WHERE memo_id=?1 ORDER BY id",
                                      memo_id))) {
    const std::string* filename = core::json::find_string_member(entry, "filename");
    if (filename == nullptr) return core::fail("Missing attachment filename");
    const std::string name = *filename;
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
      return core::fail("Invalid attachment name");
    }
    const std::string stored = imported_file_name(name);
    if (stored != name) {
      body = replace_file_reference(body, name, stored);
      for (const char* layer : {"source_text", "processed_text"}) {
        auto text = memo.find(layer);
        if (text != memo.end() && text->is_string()) *text = replace_file_reference(text->get<std::string>(), name, stored);
      }
      entry["filename"] = stored;
    }

    if (reviewed != nullptr) {
      const json* match = find_reviewed_file_entry(*reviewed, entry);
      if (match == nullptr) return core::fail("Reviewed attachment projection changed");
      const json* asset = core::json::find_member(*match, "asset");
      entry["asset"] = asset == nullptr ? json(nullptr) : *asset;
      if (!entry["asset"].is_string()) entry["missing"] = true;
    } else {
      // The file lies in the memo files folder under the name the database holds. A symbolic link there is never
      // followed: its attachment counts as missing, as a missing file does.
      const std::filesystem::path path = memo_files_root() / name;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
        if (auto asset = QUILLET_TRY(published.asset_for(name))) QUILLET_TRY(restore_asset(db, *asset, path));
      }
      if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
        core::Result<std::string> asset = capture_attachment(db, path, true);
        if (!asset) return core::fail(std::move(asset).error().wrap("Cannot capture attachment " + name));
        entry["asset"] = *asset;
      } else {
        entry["asset"] = nullptr;
        entry["missing"] = true;
      }
    }

    if (name.size() >= 11 && name.ends_with(".excalidraw") && entry["asset"].is_string()) {
      const std::filesystem::path drawing = QUILLET_TRY(resolve_asset_path(entry["asset"].get<std::string>()));
      const std::string text = QUILLET_TRY(read_asset_file(drawing));
      entry["dependencies"] = drawing_asset_references(text);
    }
    files.push_back(std::move(entry));
  }
  return files;
}

// A signed 64-bit decimal integer: an optional "+" or "-", then digits only.
core::Result<std::int64_t> parse_label_row_id(std::string_view text) {
  const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.starts_with('-') && text.starts_with('+')) return core::fail("invalid digit found in string");
  if (ec == std::errc::result_out_of_range) return core::fail("number too large to fit in target type");
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    return core::fail(digits.empty() ? "cannot parse integer from empty string" : "invalid digit found in string");
  }
  return value;
}

using DocumentBuilder = core::Result<Document> (*)(std::string_view, std::string_view, json, std::string);

core::Result<std::optional<Document>> project_folder(core::Connection& db, std::string_view id, DocumentBuilder build) {
  if (id == "group_root") return std::nullopt;
  std::vector<json> found =
      QUILLET_TRY(rows(db, "SELECT name,show_as_single,created_at,updated_at FROM memo_groups WHERE id=?1", id));
  if (found.empty()) return std::nullopt;
  json row = std::move(found.front());
  row["placement"] = QUILLET_TRY(memo_group_placement(db, id));
  return QUILLET_TRY(build("folder", id, std::move(row), std::string()));
}

core::Result<std::optional<Document>> project_label(core::Connection& db, std::string_view kind, std::string_view id,
                                                   DocumentBuilder build) {
  const std::int64_t row_id = QUILLET_TRY(parse_label_row_id(id));
  const std::string sql =
      core::concat({"SELECT name,color FROM ", kind == "tag" ? "tags" : "categories", " WHERE id=?1"});
  std::vector<json> found = QUILLET_TRY(sqlite_query_json_rows(db, sql, {row_id}));
  if (found.empty()) return std::nullopt;
  json row = std::move(found.front());
  row["kind"] = std::string(kind);
  const std::string portable = QUILLET_TRY(portable_label_id(db, kind, row_id));
  return QUILLET_TRY(build("label", portable, std::move(row), std::string()));
}

core::Result<std::optional<Document>> project_run(core::Connection& db, std::string_view id, DocumentBuilder build) {
  std::vector<json> found = QUILLET_TRY(
      rows(db,
           "SELECT id,status,created_at,updated_at,error_message,user_request,memo_id,plan_id,instance_date,"
           "context_json,messages FROM agent_reports WHERE id=?1 AND status IN ('completed','failed')",
           id));
  if (found.empty()) return std::nullopt;
  json row = std::move(found.front());
  const std::string* context_text = core::json::find_string_member(row, "context_json");
  auto parsed = core::json::parse(context_text != nullptr ? std::string_view(*context_text) : "{}");
  if (!parsed) return core::fail(parsed.error().text());
  const json& context = *parsed;
  row.erase("context_json");
  if (const std::string* chat = core::json::find_string_member(context, "assistant_chat_id")) {
    row["assistantChatId"] = *chat;
  }
  const json* answer = core::json::find_member(context, "final_answer");
  const json* refs = core::json::find_member(context, "memo_refs");
  row["finalAnswer"] = answer != nullptr ? *answer : json(nullptr);
  row["memoRefs"] = refs != nullptr ? *refs : json(nullptr);
  std::string body;
  if (answer != nullptr && answer->is_string()) {
    body = answer->get<std::string>();
  } else if (answer != nullptr && !answer->is_null()) {
    body = core::json::write_document(*answer);
  }
  return QUILLET_TRY(build("run", id, std::move(row), std::move(body)));
}

}  // namespace

core::Result<std::vector<json>> sqlite_query_json_rows(core::Connection& db, std::string_view sql,
                                                       const std::vector<SqlValue>& parameters) {
  // Projection and memo loading run the same few queries for every document: the connection keeps them compiled.
  core::CachedStatement cached = QUILLET_TRY(db.prepare_cached(sql));
  core::Statement& st = *cached;
  const int columns = st.column_count();
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(columns));
  for (int i = 0; i < columns; ++i) names.push_back(st.column_name(i));
  if (static_cast<std::size_t>(st.parameter_count()) != parameters.size()) {
    return core::fail(fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", parameters.size(),
                                  st.parameter_count()));
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    QUILLET_TRY(std::visit([&](const auto& value) { return st.bind(index, value); }, parameters[i]));
  }

  std::vector<json> out;
  for (;;) {
    if (QUILLET_TRY(st.step()) == core::Step::done) return out;
    json row = json::object();
    for (int i = 0; i < columns; ++i) {
      json& value = row[names[static_cast<std::size_t>(i)]];
      switch (st.column_type(i)) {
        case core::ColumnType::null:
          value = nullptr;
          break;
        case core::ColumnType::integer:
          value = st.column_int64(i);
          break;
        case core::ColumnType::real: {
          const double real = st.column_double(i);
          value = std::isfinite(real) ? json(real) : json(nullptr);
          break;
        }
        case core::ColumnType::text: {
          std::string text = st.column_text(i);
          if (!core::is_valid_utf8(text)) return core::fail("invalid UTF-8 sequence");
          value = std::move(text);
          break;
        }
        case core::ColumnType::blob:
          return core::fail("Unexpected binary document metadata");
      }
    }
    out.push_back(std::move(row));
  }
}

core::Result<bool> sqlite_query_flag(core::Connection& db, std::string_view sql,
                                     const std::vector<SqlValue>& parameters) {
  const std::vector<json> found = QUILLET_TRY(sqlite_query_json_rows(db, sql, parameters));
  if (found.empty() || found.front().empty()) return false;
  const json& flag = found.front().begin().value();
  return flag.is_number_integer() && flag != 0;
}

core::Result<std::string> portable_label_id(core::Connection& db, std::string_view kind, std::int64_t local_id) {
  core::Statement select =
      QUILLET_TRY(db.prepare("SELECT portable_id FROM document_label_ids WHERE kind=?1 AND local_id=?2"));
  QUILLET_TRY(select.bind_all(kind, local_id));
  if (auto found = QUILLET_TRY(select.query_one([](const core::Statement& row) { return row.column_text(0); }))) {
    return *found;
  }
  std::string portable = QUILLET_TRY(core::Uuid::new_v4()).to_string();
  core::Statement insert =
      QUILLET_TRY(db.prepare("INSERT INTO document_label_ids(kind,local_id,portable_id) VALUES(?1,?2,?3)"));
  QUILLET_TRY(insert.bind_all(kind, local_id, portable));
  QUILLET_TRY(insert.step());
  return portable;
}

core::Result<Document> make_document(std::string_view kind, std::string_view id, json metadata, std::string body) {
  Document document;
  document.kind = std::string(kind);
  document.id = std::string(id);
  document.metadata = std::move(metadata);
  document.body = std::move(body);
  QUILLET_TRY(validate_document(document));
  return document;
}

core::Result<json> memo_group_placement(core::Connection& db, std::string_view item_id) {
  std::vector<json> placement = QUILLET_TRY(rows(db,
                                                 "SELECT g.id AS parent, CAST(j.key AS INTEGER) AS position FROM "
                                                 "memo_groups g,json_each(g.content) j WHERE j.value=?1 LIMIT 1",
                                                 item_id));
  if (!placement.empty()) return std::move(placement.front());
  return json{{"parent", "group_root"}, {"position", 0}};
}

core::Result<json> query_memo_notifications(core::Connection& db, std::string_view memo_id) {
  const std::vector<json> entries = QUILLET_TRY(
      rows(db,
           "SELECT id,memo_id,plan_id,report_id,instance_date,created_at,viewed_at,failed_at,error_message,"
           "dismissed_at FROM panel_notifications WHERE memo_id=?1 AND id NOT LIKE 'memo-panel:%' ORDER BY id",
           memo_id));
  return normalize_document_notifications(entries, memo_id);
}


core::Result<std::optional<Document>> project_memo_document(core::Connection& db, std::string_view memo_id,
                                                            bool with_checksum, const Document* reviewed) {
  std::vector<json> found =
      QUILLET_TRY(rows(db, fmt::format("SELECT {},content FROM memos WHERE id=?1", kProjectedMemoColumns), memo_id));
  if (found.empty()) return std::nullopt;
  json memo = std::move(found.front());
  const std::string* content = core::json::find_string_member(memo, "content");
  if (content == nullptr) return core::fail("Missing memo text");
  std::string body = QUILLET_TRY(extract_embedded_media(db, memo_id, *content));
  memo.erase("content");
  for (const char* layer : {"source_text", "processed_text"}) {
    auto text = memo.find(layer);
    if (text != memo.end() && text->is_string()) {
      *text = QUILLET_TRY(extract_embedded_media(db, memo_id, text->get_ref<const std::string&>()));
    }
  }

  const std::string* config = core::json::find_string_member(memo, "config_json");
  // A memo without a configuration carries the empty one.
  memo["config_json"] = QUILLET_TRY(
      normalize_processing_config(config != nullptr && !config->empty() ? std::string_view(*config) : "{}"));
  json plans = QUILLET_TRY(plan_rows(db, memo_id));

  json metadata = json::object();
  metadata["placement"] = QUILLET_TRY(memo_group_placement(db, "memo_" + std::string(memo_id)));
  metadata["plans"] = std::move(plans);
  metadata["selections"] = QUILLET_TRY(rows(
      db, "SELECT id,memo_id,selected_text,created_at,updated_at FROM memo_selections WHERE memo_id=?1 ORDER BY id",
      memo_id));
  metadata["links"] = QUILLET_TRY(
      rows(db, "SELECT memo_b_id,created_at FROM memo_connections WHERE memo_a_id=?1 ORDER BY memo_b_id", memo_id));
  metadata["selectionLinks"] = QUILLET_TRY(rows(db,
                                                "SELECT c.selection_a_id,c.selection_b_id FROM memo_selection_connections "
                                                "c JOIN memo_selections s ON s.id=c.selection_a_id WHERE s.memo_id=?1 "
                                                "ORDER BY c.selection_a_id,c.selection_b_id",
                                                memo_id));
  metadata["audio"] = nullptr;
  metadata["notifications"] = QUILLET_TRY(query_memo_notifications(db, memo_id));
  metadata["tags"] = QUILLET_TRY(label_ids(db, memo_id, "memo_tags", "tag_id", "tag"));
  metadata["categories"] = QUILLET_TRY(label_ids(db, memo_id, "memo_categories", "category_id", "category"));
  metadata["files"] = QUILLET_TRY(attachment_entries(db, memo_id, body, memo, reviewed));
  metadata["memo"] = std::move(memo);

  if (with_checksum) return QUILLET_TRY(make_checksummed_document("note", memo_id, std::move(metadata), std::move(body)));
  return QUILLET_TRY(make_document("note", memo_id, std::move(metadata), std::move(body)));
}

core::Result<std::optional<Document>> project_document(core::Connection& db, std::string_view kind,
                                                       std::string_view id, bool with_checksum) {
  const DocumentBuilder build = with_checksum ? &make_checksummed_document : &make_document;
  if (kind == "note") return project_memo_document(db, id, with_checksum);
  if (kind == "folder") return project_folder(db, id, build);
  if (kind == "tag" || kind == "category") return project_label(db, kind, id, build);
  if (kind == "run") return project_run(db, id, build);
  return core::fail("Unknown document projection");
}

core::Result<bool> agent_report_exists(core::Connection& db, std::string_view report_id) {
  return sqlite_query_flag(db, "SELECT EXISTS(SELECT 1 FROM agent_reports WHERE id=?1)", {std::string(report_id)});
}

}  // namespace quillet::documents
