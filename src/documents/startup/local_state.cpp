#include "documents/startup/local_state.h"

#include <array>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "core/text.h"
#include "documents/projection/projection.h"
#include "memos/migrations/checks.h"
#include "memos/migrations/schema.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

// The device-local tables that the earlier layout tied to the memo tables by foreign keys, in conversion order.
constexpr std::array<std::string_view, 5> kForeignKeyTables = {
    "memo_embedding_meta", "memo_vec_chunk", "panel_notifications", "memo_plan_instance_opens",
    "memo_link_preferences"};

// The tables of the earlier layout that the query index replaces, in the order they are dropped.
constexpr std::array<std::string_view, 16> kOldTables = {
    "memos",          "tags",          "categories",           "memo_tags",
    "memo_categories", "memo_groups",  "memo_selections",      "memo_selection_connections",
    "memo_connections", "memo_plans",  "memo_plan_alerts",     "memo_plan_recurrence",
    "memo_plan_completions", "memo_files", "agent_reports",    "memos_fts"};

bool is_old_table(std::string_view name) {
  for (std::string_view table : kOldTables) {
    if (table == name) return true;
  }
  return false;
}

core::Result<void> check(const LocalStateProbe& probe, LocalStateStep step) {
  if (probe) return probe(step);
  return {};
}

// The texts of a one-column query, in the order returned; `invalid` when a value is not text.
core::Result<std::vector<std::string>> texts_of(core::Connection& c, std::string_view sql, std::string_view parameter,
                                                std::string_view invalid) {
  auto st = QUILLET_TRY(c.prepare(sql));
  QUILLET_TRY(st.bind_text(1, parameter));
  std::vector<std::string> out;
  bool bad = false;
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
    if (row.column_type(0) != core::ColumnType::text) {
      bad = true;
      return;
    }
    out.push_back(row.column_text(0));
  }));
  if (bad) return core::fail(std::string(invalid));
  return out;
}

// Runs one statement taken from the database's own schema, refusing a text that holds more than one.
core::Result<void> run_stored_statement(core::Connection& c, const std::string& sql) {
  if (!is_single_sql_statement(sql)) return core::fail("Invalid table definition");
  auto st = QUILLET_TRY(c.prepare(sql));
  QUILLET_TRY(st.step());
  return {};
}

// The statement of a device-local table without its foreign keys, renamed to "local_rebuild_<table>".
std::string without_foreign_keys(const std::string& sql, std::string_view table) {
  std::string kept;
  std::size_t start = 0;
  bool first = true;
  while (start <= sql.size()) {
    std::size_t end = sql.find('\n', start);
    if (end == std::string::npos) end = sql.size();
    const std::string_view line(sql.data() + start, end - start);
    if (!core::trim_start(line).starts_with("FOREIGN KEY")) {
      if (!first) kept += '\n';
      kept += line;
      first = false;
    }
    start = end + 1;
  }
  static const std::regex references(
      R"(\s+REFERENCES\s+"?[A-Za-z0-9_]+"?\s*\([^)]*\)(\s+ON DELETE\s+(CASCADE|SET NULL))?)",
      std::regex::icase | std::regex::ECMAScript);
  std::string out = std::regex_replace(kept, references, "");
  static const std::regex trailing_comma(R"(,\s*\)$)");
  out = std::regex_replace(out, trailing_comma, "\n)", std::regex_constants::format_first_only);
  if (const std::size_t at = out.find(table); at != std::string::npos) {
    out.replace(at, table.size(), core::concat({"local_rebuild_", table}));
  }
  return out;
}

// Whether `sql` names `table` as a whole word, in any letter case.
bool names_table(std::string_view sql, std::string_view table) {
  const std::string lower = core::ascii_lowercase(sql);
  const std::string wanted = core::ascii_lowercase(table);
  const auto word = [](char ch) { return core::is_ascii_alnum(ch) || ch == '_'; };
  for (std::size_t at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) {
    const bool open_before = at == 0 || !word(lower[at - 1]);
    const std::size_t after = at + wanted.size();
    const bool open_after = after == lower.size() || !word(lower[after]);
    if (open_before && open_after) return true;
  }
  return false;
}

core::Result<void> drop_trigger(core::Connection& c, std::string_view name) {
  return c.execute(core::concat({"DROP TRIGGER main.", quote_sql_identifier(name)}));
}

// Drops the triggers of the main schema for which `qualifies(table, name, sql)` holds (name none when not text);
// a qualifying trigger whose name is not text fails with "Invalid trigger" before any is dropped.
core::Result<void> drop_triggers_where(
    core::Connection& c,
    const std::function<bool(const std::string& table, const std::optional<std::string>& name, const std::string& sql)>&
        qualifies) {
  std::vector<std::string> names;
  bool bad = false;
  {
    auto st = QUILLET_TRY(c.prepare("SELECT name,tbl_name,sql FROM main.sqlite_master WHERE type='trigger'"));
    QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
      const auto text = [&](int column) {
        return row.column_type(column) == core::ColumnType::text ? std::optional(row.column_text(column)) : std::nullopt;
      };
      const std::optional<std::string> name = text(0);
      if (!qualifies(text(1).value_or(""), name, text(2).value_or(""))) return;
      if (!name) {
        bad = true;
        return;
      }
      names.push_back(*name);
    }));
  }
  if (bad) return core::fail("Invalid trigger");
  for (const std::string& name : names) QUILLET_TRY(drop_trigger(c, name));
  return {};
}

// Drops the triggers on other tables whose statements name `table`: SQLite re-reads every trigger when a table is
// renamed, and one that names a table dropped meanwhile would fail the rename.
core::Result<void> drop_triggers_naming(core::Connection& c, std::string_view table) {
  return drop_triggers_where(c, [&](const std::string& on, const std::optional<std::string>&, const std::string& sql) {
    return on != table && names_table(sql, table);
  });
}

core::Result<void> rebuild_without_foreign_keys(core::Connection& c, std::string_view table,
                                                const LocalStateProbe& probe) {
  const std::vector<std::string> statements = QUILLET_TRY(
      texts_of(c, "SELECT sql FROM main.sqlite_master WHERE type='table' AND name=?1", table, "Invalid table definition"));
  if (statements.empty()) return {};
  const std::string& sql = statements.front();
  if (sql.find("REFERENCES") == std::string::npos) return {};
  const std::vector<std::string> indexes = QUILLET_TRY(
      texts_of(c, "SELECT sql FROM main.sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL", table,
               "Invalid index"));
  QUILLET_TRY(check(probe, LocalStateStep::rebuild_table));
  QUILLET_TRY(drop_triggers_naming(c, table));
  QUILLET_TRY(run_stored_statement(c, without_foreign_keys(sql, table)));
  const std::string name(table);
  QUILLET_TRY(c.execute(core::concat({"INSERT INTO local_rebuild_", name, " SELECT * FROM main.", name, "; DROP TABLE main.",
                                      name, "; ALTER TABLE local_rebuild_", name, " RENAME TO ", name, ";"})));
  for (const std::string& index : indexes) QUILLET_TRY(run_stored_statement(c, index));
  return {};
}

core::Result<void> save_unfinished_runs(core::Connection& c) {
  const std::vector<json> rows = QUILLET_TRY(
      sqlite_query_json_rows(c, "SELECT * FROM main.agent_reports WHERE status NOT IN ('completed','failed')", {}));
  auto insert = QUILLET_TRY(c.prepare("INSERT INTO agent_run_state VALUES(?1,?2)"));
  for (const json& row : rows) {
    insert.reset();
    const json& id = row["id"];
    if (id.is_string()) {
      QUILLET_TRY(insert.bind_text(1, id.get_ref<const std::string&>()));
    } else {
      QUILLET_TRY(insert.bind_null(1));
    }
    // The row reader keeps keys in ascending order, so the compact text has them sorted.
    QUILLET_TRY(insert.bind_text(2, row.dump()));
    QUILLET_TRY(insert.step());
  }
  return {};
}

core::Result<void> drop_old_triggers(core::Connection& c) {
  return drop_triggers_where(c, [](const std::string& on, const std::optional<std::string>& name, const std::string&) {
    return is_old_table(on) || (name && name->starts_with("sync_"));
  });
}

// Steps inside the transaction.
core::Result<void> convert(core::Connection& c, const LocalStateProbe& probe) {
  QUILLET_TRY(check(probe, LocalStateStep::copy_local_state));
  QUILLET_TRY(c.execute(core::concat(
      {"CREATE TABLE memo_local_state AS SELECT ", kMemoLocalColumns, " FROM main.memos;\n",
       "CREATE UNIQUE INDEX memo_local_state_id ON memo_local_state(id);\n", "CREATE TABLE report_local_state AS SELECT ",
       kReportLocalColumns, " FROM main.agent_reports;\n",
       "CREATE UNIQUE INDEX report_local_state_id ON report_local_state(id);\n",
       "CREATE TABLE agent_run_state(id TEXT PRIMARY KEY,payload TEXT NOT NULL);"})));
  QUILLET_TRY(check(probe, LocalStateStep::save_run_state));
  QUILLET_TRY(save_unfinished_runs(c));
  // The old triggers go before any table is renamed: SQLite re-reads them all on a rename, and one that names a
  // table rebuilt here would fail it.
  QUILLET_TRY(check(probe, LocalStateStep::drop_old_triggers));
  QUILLET_TRY(drop_old_triggers(c));
  for (std::string_view table : kForeignKeyTables) QUILLET_TRY(rebuild_without_foreign_keys(c, table, probe));
  QUILLET_TRY(check(probe, LocalStateStep::drop_old_tables));
  for (std::string_view table : kOldTables) {
    QUILLET_TRY(c.execute(core::concat({"DROP TABLE IF EXISTS main.", quote_sql_identifier(table), ";"})));
  }
  QUILLET_TRY(c.execute("DROP TABLE IF EXISTS main.document_dirty; DROP TABLE IF EXISTS main.sync_revision;"));
  return check(probe, LocalStateStep::commit);
}

}  // namespace

core::Result<bool> local_state_tables_exist(core::Connection& c) { return memos::has_memo_local_state(c); }

core::Result<void> migrate_local_state_schema(core::Connection& c, const LocalStateProbe& probe) {
  if (QUILLET_TRY(local_state_tables_exist(c))) return {};
  QUILLET_TRY(c.execute("PRAGMA foreign_keys=OFF;"));
  core::Result<void> converted = [&]() -> core::Result<void> {
    auto transaction = QUILLET_TRY(core::Transaction::begin(c));
    QUILLET_TRY(convert(c, probe));
    return transaction.commit();
  }();
  core::Result<void> enforced = c.execute("PRAGMA foreign_keys=ON;");
  if (!enforced) return enforced;
  if (!converted) return converted;
  QUILLET_TRY(c.execute("VACUUM;"));
  QUILLET_TRY(check(probe, LocalStateStep::create_schema));
  return memos::create_device_state_schema(c);
}

bool is_single_sql_statement(std::string_view sql) {
  std::size_t i = 0;
  bool ended = false;
  while (i < sql.size()) {
    const char ch = sql[i];
    if (ch == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const std::size_t end = sql.find('\n', i);
      i = end == std::string_view::npos ? sql.size() : end + 1;
      continue;
    }
    if (ch == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) return !ended;
      i = end + 2;
      continue;
    }
    if (ended) {
      if (ch != ';' && !core::is_unicode_white_space(static_cast<unsigned char>(ch))) return false;
      ++i;
      continue;
    }
    if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') {
      const char close = ch == '[' ? ']' : ch;
      const std::size_t end = sql.find(close, i + 1);
      if (end == std::string_view::npos) return true;  // an open quote: SQLite refuses the text itself
      i = end + 1;
      continue;
    }
    if (ch == ';') ended = true;
    ++i;
  }
  return true;
}

std::string quote_sql_identifier(std::string_view name) {
  std::string out = "\"";
  for (char ch : name) {
    out += ch;
    if (ch == '"') out += '"';
  }
  out += '"';
  return out;
}

}  // namespace quillet::documents
