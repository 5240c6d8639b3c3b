#include "documents/startup/triggers.h"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/sqlite.h"
#include "core/text.h"
#include "documents/startup/local_state.h"

namespace quillet::documents {

namespace {

constexpr std::string_view kEvents[] = {"INSERT", "UPDATE", "DELETE"};

// The names of a comma-separated column list.
std::vector<std::string_view> split_columns(std::string_view list) {
  std::vector<std::string_view> out;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    out.push_back(list.substr(0, comma));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ',';
    out += part;
  }
  return out;
}

std::string local_upsert_trigger(std::string_view table, std::string_view event, std::string_view local_table,
                                 std::string_view columns) {
  std::vector<std::string> values;
  std::vector<std::string> assignments;
  for (std::string_view column : split_columns(columns)) {
    values.push_back(core::concat({"NEW.", column}));
    if (column != "id") assignments.push_back(core::concat({column, "=excluded.", column}));
  }
  return fmt::format(
      "CREATE TEMP TRIGGER IF NOT EXISTS local_{0}_{1} AFTER {1} ON {0} BEGIN INSERT INTO {2} ({3}) VALUES({4}) "
      "ON CONFLICT(id) DO UPDATE SET {5}; END;",
      table, event, local_table, columns, joined(values), joined(assignments));
}

// The json_object arguments of a report snapshot: every column of the report table as it is now.
core::Result<std::string> report_snapshot_pairs(core::Connection& c) {
  std::vector<std::string> pairs;
  auto st = QUILLET_TRY(c.prepare("PRAGMA temp.table_info(agent_reports)"));
  const int name_column = [&] {
    for (int i = 0; i < st.column_count(); ++i) {
      if (st.column_name(i) == "name") return i;
    }
    return 1;
  }();
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
    const std::string column = row.column_text(name_column);
    const bool as_text = column == "messages" || column == "context_json";
    pairs.push_back(core::concat({"'", column, "',NEW.", column, as_text ? "||''" : ""}));
  }));
  return joined(pairs);
}

std::string row_mark_trigger(std::string_view table, std::string_view event, std::string_view kind,
                             std::string_view key) {
  std::string clause(event);
  if (event == "UPDATE" && table == "memos") {
    std::string_view columns = kMemoDocumentColumns;
    columns.remove_prefix(columns.find(',') + 1);
    clause = core::concat({"UPDATE OF ", columns, ",content"});
  } else if (event == "UPDATE" && table == "agent_reports") {
    clause = "UPDATE OF status,context_json,messages,error_message";
  }
  const std::string_view row = event == "DELETE" ? "OLD" : "NEW";
  return fmt::format(
      "CREATE TEMP TRIGGER IF NOT EXISTS documents_{0}_{1} AFTER {2} ON {0} BEGIN INSERT INTO document_dirty(kind,id) "
      "VALUES('{3}',{4}.{5}) ON CONFLICT DO NOTHING; END;",
      table, event, clause, kind, row, key);
}

std::string folder_trigger(std::string_view event) {
  const bool update = event == "UPDATE";
  const std::string_view cond = update ? "NEW.content IS NOT OLD.content OR NEW.id IS NOT OLD.id" : "1";
  std::vector<std::string_view> members;
  if (event == "INSERT") members = {"NEW"};
  if (update) members = {"OLD", "NEW"};
  if (event == "DELETE") members = {"OLD"};
  const std::string_view own = event == "DELETE" ? "OLD" : "NEW";
  std::string body = fmt::format(
      "INSERT INTO document_dirty SELECT 'structure','all' WHERE {} ON CONFLICT DO NOTHING; ", cond);
  for (std::string_view member : members) {
    body += fmt::format(
        "INSERT INTO document_dirty SELECT CASE WHEN substr(value,1,5)='memo_' THEN 'note' ELSE 'folder' END, "
        "CASE WHEN substr(value,1,5)='memo_' THEN substr(value,6) ELSE value END FROM json_each({}.content) "
        "WHERE {} ON CONFLICT DO NOTHING; ",
        member, cond);
  }
  return fmt::format(
      "CREATE TEMP TRIGGER IF NOT EXISTS documents_groups_{0} AFTER {0} ON memo_groups BEGIN {1}"
      "INSERT INTO document_dirty VALUES('folder',{2}.id) ON CONFLICT DO NOTHING; END;",
      event, body, own);
}

std::string selection_link_trigger(std::string_view event) {
  const std::string_view own = event == "DELETE" ? "OLD" : "NEW";
  return fmt::format(
      "CREATE TEMP TRIGGER IF NOT EXISTS documents_selection_links_{0} BEFORE {0} ON memo_selection_connections "
      "BEGIN INSERT INTO document_dirty SELECT 'note',memo_id FROM memo_selections WHERE id={1}.selection_a_id "
      "ON CONFLICT DO NOTHING; END;",
      event, own);
}

struct RowMark {
  std::string_view table;
  std::string_view kind;
  std::string_view key;
};

constexpr RowMark kRowMarks[] = {
    {"memos", "note", "id"},
    {"memo_selections", "note", "memo_id"},
    {"memo_plans", "note", "owner_memo_id"},
    {"memo_tags", "note", "memo_id"},
    {"memo_categories", "note", "memo_id"},
    {"memo_files", "note", "memo_id"},
    {"memo_connections", "note", "memo_a_id"},
    {"agent_reports", "run", "id"},
    {"tags", "tag", "id"},
    {"categories", "category", "id"},
    {"document_agent_activity", "activity", "plan_id"},
};

}  // namespace

core::Result<void> install_local_state_triggers(core::Connection& c) {
  QUILLET_TRY(c.execute("CREATE TEMP TABLE IF NOT EXISTS document_rebuild_guard(id INTEGER PRIMARY KEY);"));
  struct LocalPair {
    std::string_view table;
    std::string_view local_table;
    std::string_view columns;
  };
  for (const LocalPair& pair : {LocalPair{"memos", "memo_local_state", kMemoLocalColumns},
                                LocalPair{"agent_reports", "report_local_state", kReportLocalColumns}}) {
    for (std::string_view event : {"INSERT", "UPDATE"}) {
      QUILLET_TRY(c.execute(local_upsert_trigger(pair.table, event, pair.local_table, pair.columns)));
    }
  }
  QUILLET_TRY(c.execute(
      "CREATE TEMP TRIGGER IF NOT EXISTS local_memo_cleanup AFTER DELETE ON memos BEGIN "
      "DELETE FROM panel_notifications WHERE memo_id=OLD.id; DELETE FROM memo_embedding_meta WHERE memo_id=OLD.id; "
      "DELETE FROM vec_memo_chunks WHERE rowid IN (SELECT vec_rowid FROM memo_vec_chunk WHERE memo_id=OLD.id); "
      "DELETE FROM memo_vec_chunk WHERE memo_id=OLD.id; END;\n"
      "CREATE TEMP TRIGGER IF NOT EXISTS local_plan_cleanup AFTER DELETE ON memo_plans BEGIN "
      "DELETE FROM panel_notifications WHERE plan_id=OLD.id AND report_id IS NULL; "
      "DELETE FROM memo_plan_instance_opens WHERE plan_id=OLD.id; END;\n"
      "CREATE TEMP TRIGGER IF NOT EXISTS local_report_cleanup AFTER DELETE ON agent_reports BEGIN "
      "DELETE FROM agent_run_state WHERE id=OLD.id; END;"));
  const std::string pairs = QUILLET_TRY(report_snapshot_pairs(c));
  for (std::string_view event : {"INSERT", "UPDATE"}) {
    QUILLET_TRY(c.execute(fmt::format(
        "CREATE TEMP TRIGGER IF NOT EXISTS local_run_{0} AFTER {0} ON agent_reports BEGIN INSERT INTO agent_run_state "
        "SELECT NEW.id,json_object({1}) WHERE NOT EXISTS(SELECT 1 FROM document_rebuild_guard) "
        "ON CONFLICT(id) DO UPDATE SET payload=excluded.payload; END;",
        event, pairs)));
  }
  return {};
}

core::Result<void> install_document_dirty_triggers(core::Connection& c) {
  QUILLET_TRY(c.execute(
      "CREATE TEMP TRIGGER IF NOT EXISTS shared_folder_report_owner_deleting BEFORE DELETE ON memos "
      "WHEN NOT EXISTS(SELECT 1 FROM document_rebuild_guard) BEGIN INSERT INTO document_orphan_reports(report_id,"
      "owner_id) SELECT id,OLD.id FROM agent_reports WHERE memo_id=OLD.id ON CONFLICT(report_id) DO NOTHING; END;"));
  QUILLET_TRY(c.execute(
      "CREATE TEMP TRIGGER IF NOT EXISTS documents_report_local_insert AFTER INSERT ON agent_reports BEGIN "
      "INSERT INTO document_dirty VALUES('report-activity',NEW.id) ON CONFLICT DO NOTHING; END;"));
  QUILLET_TRY(c.execute(
      "CREATE TEMP TRIGGER IF NOT EXISTS documents_report_local_update AFTER UPDATE OF is_viewed,is_deferred,"
      "last_opened_at ON agent_reports WHEN NEW.is_viewed IS NOT OLD.is_viewed OR NEW.is_deferred IS NOT "
      "OLD.is_deferred OR NEW.last_opened_at IS NOT OLD.last_opened_at BEGIN INSERT INTO document_dirty "
      "VALUES('report-activity',NEW.id) ON CONFLICT DO NOTHING; END;"));
  QUILLET_TRY(c.execute(
      "CREATE TEMP TRIGGER IF NOT EXISTS documents_new_agent AFTER INSERT ON memo_plans BEGIN INSERT INTO "
      "document_agent_activity VALUES(NEW.id,1,strftime('%Y-%m-%dT%H:%M:%fZ','now')) ON CONFLICT DO NOTHING; END;"));
  for (const RowMark& mark : kRowMarks) {
    for (std::string_view event : kEvents) {
      QUILLET_TRY(c.execute(row_mark_trigger(mark.table, event, mark.kind, mark.key)));
    }
  }
  for (std::string_view event : kEvents) {
    const std::string_view row = event == "DELETE" ? "OLD" : "NEW";
    QUILLET_TRY(c.execute(fmt::format(
        "CREATE TEMP TRIGGER IF NOT EXISTS documents_notifications_{0} AFTER {0} ON panel_notifications "
        "WHEN {1}.id NOT LIKE 'memo-panel:%' BEGIN INSERT INTO document_dirty SELECT 'note',id FROM memos "
        "WHERE id={1}.memo_id AND is_fast_record=0 ON CONFLICT DO NOTHING; END;",
        event, row)));
  }
  for (std::string_view table : {"memo_plan_alerts", "memo_plan_recurrence", "memo_plan_completions"}) {
    for (std::string_view event : kEvents) {
      const std::string_view row = event == "DELETE" ? "OLD" : "NEW";
      QUILLET_TRY(c.execute(fmt::format(
          "CREATE TEMP TRIGGER IF NOT EXISTS documents_{0}_{1} AFTER {1} ON {0} BEGIN INSERT INTO document_dirty "
          "SELECT 'note',owner_memo_id FROM memo_plans WHERE id={2}.plan_id ON CONFLICT DO NOTHING; END;",
          table, event, row)));
    }
  }
  for (std::string_view event : kEvents) {
    QUILLET_TRY(c.execute(folder_trigger(event)));
    QUILLET_TRY(c.execute(selection_link_trigger(event)));
  }
  return {};
}

}  // namespace quillet::documents
