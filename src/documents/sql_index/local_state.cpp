#include "documents/sql_index/local_state.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "core/time.h"
#include "documents/store/document_rows.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

using Json = nlohmann::json;

// Each index table with its device-local mirror and the columns they share ("id" first).
struct LocalStateCopy {
  std::string_view index_table;
  std::string_view local_table;
  std::string_view columns;
};

constexpr LocalStateCopy kLocalStateCopies[] = {
    {"memos", "memo_local_state",
     "id,pipeline_session_id,is_viewed,is_deferred,error_message,processing_started_at,completion_status,"
     "active_voice_session_id,last_opened_at"},
    {"agent_reports", "report_local_state", "id,session_id,is_viewed,is_deferred,last_opened_at"},
};

core::Result<void> copy_local_state(core::Connection& c, const LocalStateCopy& copy) {
  const std::string_view columns = copy.columns.substr(copy.columns.find(',') + 1);
  return c.execute(
      fmt::format("UPDATE {} SET ({})=(SELECT {} FROM {} WHERE {}.id={}.id) WHERE id IN (SELECT id FROM {});",
                  copy.index_table, columns, columns, copy.local_table, copy.local_table, copy.index_table,
                  copy.local_table));
}

core::Result<std::vector<std::optional<std::string>>> read_checkpoint_payloads(core::Connection& c) {
  std::vector<std::optional<std::string>> payloads;
  auto st = QUILLET_TRY(c.prepare("SELECT payload FROM agent_run_state"));
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
    if (row.column_type(0) == core::ColumnType::text) {
      payloads.emplace_back(row.column_text(0));
    } else {
      payloads.emplace_back(std::nullopt);
    }
  }));
  return payloads;
}

core::Result<std::set<std::string, std::less<>>> index_report_columns(core::Connection& c) {
  std::set<std::string, std::less<>> columns;
  auto st = QUILLET_TRY(c.prepare("PRAGMA temp.table_info(agent_reports)"));
  // The rows are cid, name, type, notnull, dflt_value, pk; no rows when the index has no such table.
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) { columns.insert(row.column_text(1)); }));
  return columns;
}

bool run_document_exists(std::string_view id) {
  std::error_code error;
  return std::filesystem::is_regular_file(document_store_dir() / "library" / document_relative_path("run", id), error);
}

// The index row's `updated_at` and `status`, each none when it is not text.
struct IndexedRun {
  std::optional<std::string> updated_at;
  std::optional<std::string> status;
};

core::Result<std::optional<IndexedRun>> indexed_run(core::Connection& c, std::string_view id) {
  auto st = QUILLET_TRY(c.prepare("SELECT updated_at,status FROM agent_reports WHERE id=?1"));
  QUILLET_TRY(st.bind_text(1, id));
  auto text_of = [](const core::Statement& row, int column) -> std::optional<std::string> {
    if (row.column_type(column) != core::ColumnType::text) return std::nullopt;
    return row.column_text(column);
  };
  return st.query_one([&](const core::Statement& row) { return IndexedRun{text_of(row, 0), text_of(row, 1)}; });
}

const std::string* string_member(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

bool later_instant(const std::string* checkpoint, const std::optional<std::string>& indexed) {
  if (checkpoint == nullptr || !indexed) return false;
  const auto mine = core::parse_rfc3339(*checkpoint);
  const auto theirs = core::parse_rfc3339(*indexed);
  return mine && theirs && *mine > *theirs;
}

bool replays(const Json& checkpoint, bool document, const std::optional<IndexedRun>& row) {
  const std::string* status = string_member(checkpoint, "status");
  const std::string* updated_at = string_member(checkpoint, "updated_at");
  const bool active = status != nullptr && *status == "active";
  if (!document) return active;
  if (!row) return false;
  const bool same = status != nullptr && updated_at != nullptr && row->status == *status &&
                    row->updated_at == *updated_at;
  return same || (active && later_instant(updated_at, row->updated_at));
}

core::Result<void> replay_checkpoint(core::Connection& c, const std::optional<std::string>& payload,
                                     const std::set<std::string, std::less<>>& columns) {
  if (!payload) return core::fail("Invalid job checkpoint");
  auto parsed = core::json::parse(*payload);
  if (!parsed) return core::fail(parsed.error().text());
  Json checkpoint = std::move(*parsed);
  if (!checkpoint.is_object()) return core::fail("Invalid job checkpoint");
  for (const auto& member : checkpoint.items()) {
    if (!columns.contains(member.key())) return core::fail("Unknown execution checkpoint field");
  }
  // Structured forms of the two text columns become their compact JSON text.
  if (const auto context = checkpoint.find("context_json"); context != checkpoint.end() && context->is_object())
    *context = core::json::write_compact(*context);
  if (const auto messages = checkpoint.find("messages"); messages != checkpoint.end() && messages->is_array())
    *messages = core::json::write_compact(*messages);
  const std::string* id = string_member(checkpoint, "id");
  if (id == nullptr) return core::fail("Missing report ID");
  const bool document = run_document_exists(*id);
  const std::optional<IndexedRun> row = QUILLET_TRY(indexed_run(c, *id));
  if (!replays(checkpoint, document, row)) return {};
  std::string names;
  for (const auto& member : checkpoint.items()) {  // object members come in byte order of their names
    if (!names.empty()) names += ',';
    names += member.key();
  }
  return upsert_document_row(c, "agent_reports", names, checkpoint, "id");
}

}  // namespace

core::Result<void> restore_local_index_state(core::Connection& c) {
  const auto payloads = QUILLET_TRY(read_checkpoint_payloads(c));
  const auto columns = QUILLET_TRY(index_report_columns(c));
  for (const LocalStateCopy& copy : kLocalStateCopies) QUILLET_TRY(copy_local_state(c, copy));
  for (const auto& payload : payloads) QUILLET_TRY(replay_checkpoint(c, payload, columns));
  return {};
}

}  // namespace quillet::documents
