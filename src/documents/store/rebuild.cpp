#include "documents/store/rebuild.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "core/text.h"
#include "documents/memo_store.h"
#include "documents/projection/projection.h"
#include "documents/shared_folders/assignments.h"
#include "documents/store/document_rows.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

core::Result<void> delete_by_id(core::Connection& c, std::string_view sql, const json& id) {
  auto remove = QUILLET_TRY(c.prepare(sql));
  if (id.is_string()) {
    QUILLET_TRY(remove.bind_all(id.get<std::string>()));
  } else {
    QUILLET_TRY(remove.bind_all(id.get<std::int64_t>()));
  }
  QUILLET_TRY(remove.step());
  return {};
}

// Deletes the rows of `select` whose ids have no document of `kind`; `refusal` for an id that is not text.
core::Result<void> delete_unbacked(core::Connection& c, const DocumentMap& documents, std::string_view select,
                                   std::string_view kind, std::string_view remove, const char* refusal) {
  for (const json& row : QUILLET_TRY(sqlite_query_json_rows(c, select, {}))) {
    const auto id = row.find("id");
    if (id == row.end() || !id->is_string()) return core::fail(refusal);
    if (!documents.contains(document_relative_path(kind, id->get<std::string>()))) {
      QUILLET_TRY(delete_by_id(c, remove, *id));
    }
  }
  return {};
}

core::Result<void> delete_unbacked_labels(core::Connection& c, const DocumentMap& documents) {
  for (const json& row :
       QUILLET_TRY(sqlite_query_json_rows(c, "SELECT kind,local_id,portable_id FROM document_label_ids", {}))) {
    const json& portable = row["portable_id"];
    if (!portable.is_string()) return core::fail("Invalid label");
    if (documents.contains(document_relative_path("label", portable.get<std::string>()))) continue;
    const json& kind = row["kind"];
    const bool tag = kind.is_string() && kind.get<std::string>() == "tag";
    const json& local = row["local_id"];
    if (!local.is_number_integer() || (local.is_number_unsigned() && local.get<std::uint64_t>() > INT64_MAX)) {
      return core::fail("Invalid label");
    }
    QUILLET_TRY(delete_by_id(c, tag ? "DELETE FROM tags WHERE id=?1" : "DELETE FROM categories WHERE id=?1", local));
  }
  return {};
}

core::Result<void> apply_label(core::Connection& c, const Document& document) {
  const json& kind = document.metadata.contains("kind") ? document.metadata["kind"] : json();
  if (!kind.is_string() || (kind != "tag" && kind != "category")) return core::fail("Invalid label kind");
  const std::string label_kind = kind.get<std::string>();
  const std::string table = label_kind == "tag" ? "tags" : "categories";
  const json& name = document.metadata.contains("name") ? document.metadata["name"] : json();
  if (!name.is_string()) return core::fail("Invalid label name");
  const json color = document.metadata.contains("color") ? document.metadata["color"] : json();
  if (!color.is_null() && !color.is_string()) return core::fail("Invalid label");

  auto mapped = QUILLET_TRY(c.prepare("SELECT kind,local_id FROM document_label_ids WHERE portable_id=?1"));
  QUILLET_TRY(mapped.bind_all(document.id));
  auto found = QUILLET_TRY(
      mapped.query_one([](const core::Statement& row) { return std::pair(row.column_text(0), row.column_int64(1)); }));
  std::int64_t local_id = 0;
  if (found) {
    if (found->first != label_kind) return core::fail("Invalid label mapping");
    local_id = found->second;
  } else {
    auto next = QUILLET_TRY(
        c.prepare(core::concat({"SELECT max(coalesce((SELECT max(id) FROM ", table,
                                "),0),coalesce((SELECT max(local_id) FROM document_label_ids WHERE kind=?1),0))+1"})));
    QUILLET_TRY(next.bind_all(label_kind));
    local_id = QUILLET_TRY(next.query_one([](const core::Statement& row) { return row.column_int64(0); })).value_or(1);
    auto map = QUILLET_TRY(c.prepare("INSERT INTO document_label_ids(kind,local_id,portable_id) VALUES(?1,?2,?3)"));
    QUILLET_TRY(map.bind_all(label_kind, local_id, document.id));
    QUILLET_TRY(map.step());
  }
  return upsert_document_row(c, table, "id,name,color", json{{"id", local_id}, {"name", name}, {"color", color}}, "id");
}

constexpr std::string_view kRunColumns =
    "id,session_id,status,created_at,updated_at,is_deferred,is_viewed,error_message,user_request,memo_id,plan_id,"
    "instance_date,messages,last_opened_at";

core::Result<void> apply_run(core::Connection& c, const Document& document) {
  const json& metadata = document.metadata;
  const auto id = metadata.find("id");
  if (id == metadata.end() || *id != document.id) return core::fail("Mismatched report ID");
  const auto status = metadata.find("status");
  if (status == metadata.end() || (*status != "completed" && *status != "failed")) {
    return core::fail("Cannot import a running agent");
  }
  if (metadata.contains("session_id")) return upsert_document_row(c, "agent_reports", kRunColumns, metadata, "id");
  // A run document does not carry the report's session, which is device-local, and the column refuses NULL even
  // when the row exists: the session is the one the index or this device's local state holds, else empty.
  const bool local_state = QUILLET_TRY(
      sqlite_query_flag(c, "SELECT EXISTS(SELECT 1 FROM main.sqlite_master WHERE name='report_local_state')", {}));
  const std::vector<json> found = QUILLET_TRY(sqlite_query_json_rows(
      c,
      local_state ? "SELECT coalesce((SELECT session_id FROM agent_reports WHERE id=?1),"
                    "(SELECT session_id FROM report_local_state WHERE id=?1),'') AS session_id"
                  : "SELECT coalesce((SELECT session_id FROM agent_reports WHERE id=?1),'') AS session_id",
      {document.id}));
  json row = metadata;
  row["session_id"] = found.empty() ? json("") : found.front()["session_id"];
  return upsert_document_row(c, "agent_reports", kRunColumns, row, "id");
}

core::Result<void> rebuild_in_transaction(core::Connection& c, const DocumentMap& documents,
                                          const DocumentAppliers& appliers) {
  QUILLET_TRY(create_shared_folder_routing_tables(c));
  QUILLET_TRY(c.execute("INSERT INTO document_rebuild_guard(id) VALUES(1)"));
  QUILLET_TRY(
      delete_unbacked(c, documents, "SELECT id FROM memos", "note", "DELETE FROM memos WHERE id=?1", "Invalid memo"));
  QUILLET_TRY(delete_unbacked(c, documents, "SELECT id FROM agent_reports WHERE status IN ('completed','failed')",
                              "run", "DELETE FROM agent_reports WHERE id=?1", "Invalid report"));
  QUILLET_TRY(delete_unbacked_labels(c, documents));
  for (const std::string_view kind : {"label", "note"}) {
    for (const auto& [path, document] : documents) {
      if (document.kind != kind) continue;
      QUILLET_TRY(kind == "label" ? appliers.label(c, document) : appliers.note(c, document));
    }
  }
  QUILLET_TRY(appliers.folders_and_links(c, documents));
  for (const auto& [path, document] : documents) {
    if (document.kind == "run") {
      QUILLET_TRY(appliers.run(c, document));
    }
  }
  QUILLET_TRY(c.execute("DELETE FROM document_records"));
  QUILLET_TRY(record_document_checksums(c, documents));
  return c.execute("DELETE FROM document_dirty; DELETE FROM document_rebuild_guard;");
}

}  // namespace

const DocumentAppliers& default_document_appliers() {
  static const DocumentAppliers appliers{
      .label = apply_label,
      .note = [](core::Connection& c, const Document& d) { return store_memo_document(c, d, true); },
      .folders_and_links = [](core::Connection&, const DocumentMap&) -> core::Result<void> { return {}; },
      .run = apply_run,
  };
  return appliers;
}

core::Result<void> rebuild_documents(core::Connection& c, const DocumentMap& documents,
                                     const DocumentAppliers& appliers) {
  QUILLET_TRY(c.execute("BEGIN DEFERRED"));
  core::Result<void> done = rebuild_in_transaction(c, documents, appliers);
  if (done) done = c.execute("COMMIT");
  if (!done) (void)c.execute("ROLLBACK");
  return done;
}

}  // namespace quillet::documents
