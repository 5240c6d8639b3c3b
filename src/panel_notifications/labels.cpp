#include "panel_notifications/labels.h"

#include "core/sqlite.h"
#include "core/text.h"

namespace quillet::panel_notifications {

namespace {

// The fixed names of one label kind; statements take table names only from here.
struct LabelTables {
  std::string_view label_table;
  std::string_view assignment_table;
  std::string_view assignment_column;
  std::string_view kind_text;
};

LabelTables tables_of(LabelKind kind) {
  switch (kind) {
    case LabelKind::tag: return {"tags", "memo_tags", "tag_id", "tag"};
    case LabelKind::category: return {"categories", "memo_categories", "category_id", "category"};
  }
  return {"tags", "memo_tags", "tag_id", "tag"};
}

}  // namespace

core::Result<std::int64_t> resolve_label_local_id(core::Connection& c, LabelKind kind, std::string_view portable_id) {
  LabelTables t = tables_of(kind);
  core::Statement statement = QUILLET_TRY(c.prepare(core::concat(
      {"SELECT m.local_id FROM document_label_ids m JOIN ", t.label_table,
       " l ON l.id=m.local_id WHERE m.kind=?1 AND m.portable_id=?2"})));
  QUILLET_TRY(statement.bind_all(t.kind_text, portable_id));
  if (QUILLET_TRY(statement.step()) != core::Step::row) return core::fail("Live label not found");
  return statement.read<std::int64_t>(0);
}

core::Result<std::vector<std::int64_t>> resolve_label_local_ids(core::Connection& c, LabelKind kind,
                                                                const std::vector<std::string>& portable_ids) {
  std::vector<std::int64_t> ids;
  ids.reserve(portable_ids.size());
  for (const std::string& portable : portable_ids) ids.push_back(QUILLET_TRY(resolve_label_local_id(c, kind, portable)));
  return ids;
}

core::Result<std::optional<LabelRow>> load_label(core::Connection& c, LabelKind kind, std::int64_t local_id) {
  core::Statement statement =
      QUILLET_TRY(c.prepare(core::concat({"SELECT id,name,color FROM ", tables_of(kind).label_table, " WHERE id=?1"})));
  QUILLET_TRY(statement.bind_all(local_id));
  if (QUILLET_TRY(statement.step()) != core::Step::row) return std::optional<LabelRow>();
  return std::optional<LabelRow>(LabelRow{QUILLET_TRY(statement.read<std::int64_t>(0)),
                                          QUILLET_TRY(statement.read<std::string>(1)),
                                          QUILLET_TRY(statement.read<std::optional<std::string>>(2))});
}

core::Result<void> replace_memo_labels(core::Connection& c, LabelKind kind, std::string_view memo_id,
                                       const std::vector<std::int64_t>& local_ids) {
  LabelTables t = tables_of(kind);
  core::Statement exists = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM memos WHERE id=?1)"));
  QUILLET_TRY(exists.bind_all(memo_id));
  QUILLET_TRY(exists.step());
  if (QUILLET_TRY(exists.read<std::int64_t>(0)) == 0) return core::fail("Memo not found");
  for (std::int64_t id : local_ids) {
    if (!QUILLET_TRY(load_label(c, kind, id))) return core::fail("Label not found");
  }
  core::Statement clear =
      QUILLET_TRY(c.prepare(core::concat({"DELETE FROM ", t.assignment_table, " WHERE memo_id=?1"})));
  QUILLET_TRY(clear.bind_all(memo_id));
  QUILLET_TRY(clear.step());
  core::Statement insert = QUILLET_TRY(c.prepare(core::concat(
      {"INSERT OR IGNORE INTO ", t.assignment_table, "(memo_id,", t.assignment_column, ") VALUES(?1,?2)"})));
  for (std::int64_t id : local_ids) {
    QUILLET_TRY(insert.bind_all(memo_id, id));
    QUILLET_TRY(insert.step());
    insert.reset();
  }
  return {};
}

}  // namespace quillet::panel_notifications
