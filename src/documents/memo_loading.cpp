#include "documents/memo_loading.h"

#include <fmt/format.h>

#include <limits>

#include "core/sqlite.h"
#include "core/text.h"

namespace quillet::documents {

namespace {

using core::Connection;
using core::Result;
using core::Statement;

constexpr std::string_view kTagsSql =
    "SELECT t.id, t.name, t.color FROM tags t JOIN memo_tags nt ON t.id = nt.tag_id WHERE nt.memo_id = ?1 "
    "ORDER BY t.name";
constexpr std::string_view kCategoriesSql =
    "SELECT c.id, c.name, c.color FROM categories c JOIN memo_categories nc ON c.id = nc.category_id "
    "WHERE nc.memo_id = ?1 ORDER BY c.name";
constexpr std::string_view kPlansSql =
    "SELECT p.id, p.owner_memo_id, p.selection_id, p.kind, p.due_date, s.selected_text, p.custom_action_text, "
    "p.created_at, p.updated_at FROM memo_plans p LEFT JOIN memo_selections s ON s.id = p.selection_id "
    "WHERE owner_memo_id = ?1 ORDER BY p.created_at, p.id";
constexpr std::string_view kAlertsSql =
    "SELECT id, plan_id, minutes_before FROM memo_plan_alerts WHERE plan_id = ?1 ORDER BY minutes_before";
constexpr std::string_view kRecurrenceSql =
    "SELECT id, plan_id, recurrence_type, interval_value, custom_unit, end_date, max_occurrences "
    "FROM memo_plan_recurrence WHERE plan_id = ?1";

// A plan row whose kind, alerts or recurrence cannot be read; the cause is not passed on.
constexpr std::string_view kInvalidPlanRow = "Invalid plan row";

// Strict column readers: the stored type must match, texts must be valid UTF-8.
Result<std::string> text_column(const Statement& st, int column) {
  if (st.column_type(column) != core::ColumnType::text)
    return core::fail(fmt::format("Invalid column type at index {}: expected text", column));
  std::string value = st.column_text(column);
  if (!core::is_valid_utf8(value)) return core::fail(fmt::format("Invalid UTF-8 text at index {}", column));
  return value;
}

Result<std::optional<std::string>> optional_text_column(const Statement& st, int column) {
  if (st.is_null(column)) return std::optional<std::string>();
  return text_column(st, column);
}

Result<std::int64_t> int64_column(const Statement& st, int column) {
  if (st.column_type(column) != core::ColumnType::integer)
    return core::fail(fmt::format("Invalid column type at index {}: expected integer", column));
  return st.column_int64(column);
}

Result<std::int32_t> int32_column(const Statement& st, int column) {
  const std::int64_t value = QUILLET_TRY(int64_column(st, column));
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return core::fail(fmt::format("Integer {} out of range at index {}", value, column));
  return static_cast<std::int32_t>(value);
}

Result<std::optional<std::int32_t>> optional_int32_column(const Statement& st, int column) {
  if (st.is_null(column)) return std::optional<std::int32_t>();
  return int32_column(st, column);
}

Result<MemoLabelRow> label_row(const Statement& st) {
  MemoLabelRow row;
  row.id = QUILLET_TRY(int64_column(st, 0));
  row.name = QUILLET_TRY(text_column(st, 1));
  row.color = QUILLET_TRY(optional_text_column(st, 2));
  return row;
}

// Resets the statement when a read leaves it, so that it holds no read lock and can be bound again.
struct ResetOnExit {
  Statement& st;
  ~ResetOnExit() { st.reset(); }
};

Result<std::vector<MemoLabelRow>> read_labels(Statement& st, std::string_view memo_id) {
  ResetOnExit reset{st};
  QUILLET_TRY(st.bind_text(1, memo_id));
  std::vector<MemoLabelRow> labels;
  for (;;) {
    auto step = st.step();
    if (!step || *step == core::Step::done) break;  // a failing step ends the list silently
    if (auto row = label_row(st)) labels.push_back(std::move(*row));
  }
  return labels;
}

// The statement kept in `slot`, prepared on first use.
Result<Statement*> prepared(std::optional<Statement>& slot, Connection& c, std::string_view sql) {
  if (!slot) slot = QUILLET_TRY(c.prepare(sql));
  return &*slot;
}

Result<std::vector<PlanAlertRow>> read_alerts(std::optional<Statement>& slot, Connection& c, std::string_view plan_id) {
  Statement& st = *QUILLET_TRY(prepared(slot, c, kAlertsSql));
  ResetOnExit reset{st};
  QUILLET_TRY(st.bind_text(1, plan_id));
  std::vector<PlanAlertRow> alerts;
  QUILLET_TRY(st.for_each_row([&](const Statement& row) -> Result<void> {
    PlanAlertRow alert;
    alert.id = QUILLET_TRY(int64_column(row, 0));
    alert.plan_id = QUILLET_TRY(text_column(row, 1));
    alert.minutes_before = QUILLET_TRY(int32_column(row, 2));
    alerts.push_back(std::move(alert));
    return {};
  }));
  return alerts;
}

Result<std::optional<PlanRecurrenceRow>> read_recurrence(std::optional<Statement>& slot, Connection& c,
                                                         std::string_view plan_id) {
  Statement& st = *QUILLET_TRY(prepared(slot, c, kRecurrenceSql));
  ResetOnExit reset{st};
  QUILLET_TRY(st.bind_text(1, plan_id));
  auto first = QUILLET_TRY(st.query_one([](const Statement& row) -> Result<PlanRecurrenceRow> {
    PlanRecurrenceRow r;
    r.id = QUILLET_TRY(int64_column(row, 0));
    r.plan_id = QUILLET_TRY(text_column(row, 1));
    r.recurrence_type = QUILLET_TRY(text_column(row, 2));
    r.interval_value = QUILLET_TRY(int32_column(row, 3));
    r.custom_unit = QUILLET_TRY(optional_text_column(row, 4));
    r.end_date = QUILLET_TRY(optional_text_column(row, 5));
    r.max_occurrences = QUILLET_TRY(optional_int32_column(row, 6));
    return r;
  }));
  if (!first) return std::optional<PlanRecurrenceRow>();
  if (!*first) return core::fail(std::move(*first).error());
  return std::optional<PlanRecurrenceRow>(std::move(**first));
}

}  // namespace

Result<PlanKind> parse_plan_kind(std::string_view text) {
  if (text == "reminder") return PlanKind::Reminder;
  if (text == "agent") return PlanKind::Agent;
  return core::fail(std::string(kInvalidPlanRow));
}

struct MemoRowsLoader::Statements {
  std::optional<Statement> tags, categories, plans, alerts, recurrence;
  bool no_categories = false;  // the category tables do not exist
};

MemoRowsLoader::MemoRowsLoader(Connection& c) : c_(c), st_(std::make_unique<Statements>()) {}
MemoRowsLoader::~MemoRowsLoader() = default;

Result<std::vector<MemoLabelRow>> MemoRowsLoader::tags(std::string_view memo_id) {
  if (!st_->tags) st_->tags = QUILLET_TRY(c_.prepare(kTagsSql));
  return read_labels(*st_->tags, memo_id);
}

Result<std::vector<MemoLabelRow>> MemoRowsLoader::categories(std::string_view memo_id) {
  if (st_->no_categories) return std::vector<MemoLabelRow>();
  if (!st_->categories) {
    auto prepared = c_.prepare(kCategoriesSql);
    if (!prepared) {
      if (prepared.error().message().find("no such table") != std::string::npos) {
        st_->no_categories = true;
        return std::vector<MemoLabelRow>();
      }
      return core::fail(std::move(prepared).error());
    }
    st_->categories = std::move(*prepared);
  }
  return read_labels(*st_->categories, memo_id);
}

Result<std::vector<MemoPlanRow>> MemoRowsLoader::plans(std::string_view memo_id) {
  if (!st_->plans) st_->plans = QUILLET_TRY(c_.prepare(kPlansSql));
  Statement& st = *st_->plans;
  ResetOnExit reset{st};
  QUILLET_TRY(st.bind_text(1, memo_id));
  std::vector<MemoPlanRow> plans;
  QUILLET_TRY(st.for_each_row([&](const Statement& row) -> Result<void> {
    MemoPlanRow plan;
    plan.id = QUILLET_TRY(text_column(row, 0));
    plan.selection_id = QUILLET_TRY(optional_text_column(row, 2));
    const std::string kind = QUILLET_TRY(text_column(row, 3));
    auto alerts = read_alerts(st_->alerts, c_, plan.id);
    if (!alerts) return core::fail(std::string(kInvalidPlanRow));
    plan.alerts = std::move(*alerts);
    auto recurrence = read_recurrence(st_->recurrence, c_, plan.id);
    if (!recurrence) return core::fail(std::string(kInvalidPlanRow));
    plan.recurrence = std::move(*recurrence);
    plan.owner_memo_id = QUILLET_TRY(text_column(row, 1));
    plan.target = plan.selection_id ? PlanTarget::Selection : PlanTarget::Memo;
    plan.kind = QUILLET_TRY(parse_plan_kind(kind));
    plan.due_date = QUILLET_TRY(optional_text_column(row, 4));
    plan.selected_text = QUILLET_TRY(optional_text_column(row, 5));
    plan.custom_action_text = QUILLET_TRY(text_column(row, 6));
    plan.created_at = QUILLET_TRY(text_column(row, 7));
    plan.updated_at = QUILLET_TRY(text_column(row, 8));
    plans.push_back(std::move(plan));
    return {};
  }));
  return plans;
}

Result<std::vector<MemoLabelRow>> load_memo_tags(Connection& c, std::string_view memo_id) {
  return MemoRowsLoader(c).tags(memo_id);
}

Result<std::vector<MemoLabelRow>> load_memo_categories(Connection& c, std::string_view memo_id) {
  return MemoRowsLoader(c).categories(memo_id);
}

Result<std::vector<MemoPlanRow>> load_memo_plans(Connection& c, std::string_view memo_id) {
  return MemoRowsLoader(c).plans(memo_id);
}

}  // namespace quillet::documents
