#include "documents/memo_loading.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <limits>

#include "core/sqlite.h"
#include "core/text.h"
#include "documents/checksum_encoding.h"
#include "documents/codec/document.h"

namespace quillet::documents {

namespace {

using core::Connection;
using core::Result;
using core::Statement;

constexpr std::string_view kMemoSql =
    "SELECT id, content, title, created_at, COALESCE(source_text, ''), COALESCE(processed_text, ''), "
    "COALESCE(last_text_layer, 'source'), COALESCE(config_json, '{}') as config_json, "
    "COALESCE(is_fast_record, 0) != 0 as is_fast_record, source_type, pipeline_session_id, "
    "COALESCE(is_viewed, 0) != 0 as is_viewed, COALESCE(is_pinned, 0) != 0 as is_pinned, audio_file_path, "
    "memo_completed_at, error_message, custom_action_text FROM memos WHERE id = ?";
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

Result<bool> flag_column(const Statement& st, int column) { return QUILLET_TRY(int32_column(st, column)) != 0; }

Result<MemoRow> memo_row(const Statement& st) {
  MemoRow row;
  row.id = QUILLET_TRY(text_column(st, 0));
  row.content = QUILLET_TRY(text_column(st, 1));
  row.title = QUILLET_TRY(text_column(st, 2));
  row.created_at = QUILLET_TRY(text_column(st, 3));
  row.source_text = QUILLET_TRY(text_column(st, 4));
  row.processed_text = QUILLET_TRY(text_column(st, 5));
  row.last_text_layer = QUILLET_TRY(text_column(st, 6));
  row.config_json = QUILLET_TRY(text_column(st, 7));
  row.is_fast_record = QUILLET_TRY(flag_column(st, 8));
  row.source_type = QUILLET_TRY(optional_text_column(st, 9));
  row.pipeline_session_id = QUILLET_TRY(optional_text_column(st, 10));
  row.is_viewed = QUILLET_TRY(flag_column(st, 11));
  row.is_pinned = QUILLET_TRY(flag_column(st, 12));
  row.audio_file_path = QUILLET_TRY(optional_text_column(st, 13));
  row.memo_completed_at = QUILLET_TRY(optional_text_column(st, 14));
  row.error_message = QUILLET_TRY(optional_text_column(st, 15));
  row.custom_action_text = QUILLET_TRY(text_column(st, 16));
  return row;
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

Result<std::optional<MemoRecord>> load_memo_by_id(Connection& c, std::string_view memo_id) {
  MemoRecord record;
  {
    Statement st = QUILLET_TRY(c.prepare(kMemoSql));
    QUILLET_TRY(st.bind_text(1, memo_id));
    if (QUILLET_TRY(st.step()) == core::Step::done) return std::optional<MemoRecord>();
    record.memo = QUILLET_TRY(memo_row(st));
  }  // the memo statement is finished before the rows that hang on the memo are read
  MemoRowsLoader loader(c);
  record.tags = QUILLET_TRY(loader.tags(record.memo.id));
  record.categories = QUILLET_TRY(loader.categories(record.memo.id));
  record.plans = QUILLET_TRY(loader.plans(record.memo.id));
  return std::optional<MemoRecord>(std::move(record));
}

Result<std::string> document_stable_checksum(const Document& document) {
  Document copy = document;
  nlohmann::json& metadata = copy.metadata;
  if (metadata.is_object()) {
    metadata.erase("settings_modified_at");
    metadata.erase("notifications");
    if (nlohmann::json& memo = metadata["memo"]; memo.is_object()) memo.erase("last_edited_at");
    if (copy.kind == "folder") metadata.erase("updated_at");
    if (nlohmann::json& placement = metadata["placement"]; placement.is_object()) placement.erase("position");
  }
  return compute_document_checksum(copy);
}

}  // namespace quillet::documents
