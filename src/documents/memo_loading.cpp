#include "documents/memo_loading.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

#include "core/api_error.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "documents/codec/checksum_encoding.h"
#include "core/text.h"
#include "documents/codec/document.h"
#include "documents/projection/projection.h"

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

using Text = core::Utf8Text;
using OptionalText = std::optional<core::Utf8Text>;

Result<MemoLabelRow> label_row(const Statement& st) {
  MemoLabelRow row;
  row.id = QUILLET_TRY(st.read<std::int64_t>(0));
  row.name = QUILLET_TRY(st.read<Text>(1));
  row.color = QUILLET_TRY(st.read<OptionalText>(2));
  return row;
}

Result<PlanAlertRow> alert_row(const Statement& row) {
  PlanAlertRow alert;
  alert.id = QUILLET_TRY(row.read<std::int64_t>(0));
  alert.plan_id = QUILLET_TRY(row.read<Text>(1));
  alert.minutes_before = QUILLET_TRY(row.read<std::int32_t>(2));
  return alert;
}

Result<PlanRecurrenceRow> recurrence_row(const Statement& row) {
  PlanRecurrenceRow r;
  r.id = QUILLET_TRY(row.read<std::int64_t>(0));
  r.plan_id = QUILLET_TRY(row.read<Text>(1));
  r.recurrence_type = QUILLET_TRY(row.read<Text>(2));
  r.interval_value = QUILLET_TRY(row.read<std::int32_t>(3));
  r.custom_unit = QUILLET_TRY(row.read<OptionalText>(4));
  r.end_date = QUILLET_TRY(row.read<OptionalText>(5));
  r.max_occurrences = QUILLET_TRY(row.read<std::optional<std::int32_t>>(6));
  return r;
}

// Reads label rows to the end, skipping rows that cannot be read; `add` takes each one. A failing step fails the
// read: a list cut short would be taken for the memo's labels and could be written back without the rest.
template <class Add>
Result<void> read_label_rows(Statement& st, Add&& add) {
  for (;;) {
    auto step = st.step();
    if (!step) return core::fail(std::move(step).error());
    if (*step == core::Step::done) return {};
    if (auto row = label_row(st)) add(st, std::move(*row));
  }
}

bool is_missing_table_error(const core::Error& e) {
  return e.message().find("no such table") != std::string::npos;
}

// The label statement `sql` from the statement cache; none when `tolerate_missing_tables` and a table is
// missing.
Result<std::optional<core::CachedStatement>> label_statement(Connection& c, std::string_view sql,
                                                             bool tolerate_missing_tables) {
  auto statement = c.prepare_cached(sql);
  if (!statement) {
    if (tolerate_missing_tables && is_missing_table_error(statement.error()))
      return std::optional<core::CachedStatement>();
    return core::fail(std::move(statement).error());
  }
  return std::optional<core::CachedStatement>(std::move(*statement));
}

Result<std::vector<MemoLabelRow>> load_labels(Connection& c, std::string_view sql, bool tolerate_missing_tables,
                                              std::string_view memo_id) {
  auto statement = QUILLET_TRY(label_statement(c, sql, tolerate_missing_tables));
  if (!statement) return std::vector<MemoLabelRow>();
  Statement& st = **statement;
  QUILLET_TRY(st.bind_text(1, memo_id));
  std::vector<MemoLabelRow> labels;
  auto read = read_label_rows(st, [&](const Statement&, MemoLabelRow row) { labels.push_back(std::move(row)); });
  // A cached statement meets a table dropped since it was prepared only when it steps.
  if (!read && tolerate_missing_tables && is_missing_table_error(read.error())) return std::vector<MemoLabelRow>();
  if (!read) return std::unexpected(std::move(read).error());
  return labels;
}

// A plan statement's row holds, in order: plan id, owner memo id, selection id, kind, due date, selected text,
// custom action text, created at, updated at. A plan row is read in two parts with the plan's alerts and
// recurrence between them, and the first fault in that order is the row's: its head (id, selection id, kind),
// then its alerts and recurrence, then the rest.
struct PlanRowHead {
  std::string id;
  std::optional<std::string> selection_id;
  std::string kind;
};

Result<PlanRowHead> plan_row_head(const Statement& row) {
  PlanRowHead head;
  head.id = QUILLET_TRY(row.read<Text>(0));
  head.selection_id = QUILLET_TRY(row.read<OptionalText>(2));
  head.kind = QUILLET_TRY(row.read<Text>(3));
  return head;
}

// The plan without its alerts and recurrence.
Result<MemoPlanRow> plan_row_rest(const Statement& row, PlanRowHead head) {
  MemoPlanRow plan;
  plan.id = std::move(head.id);
  plan.selection_id = std::move(head.selection_id);
  plan.owner_memo_id = QUILLET_TRY(row.read<Text>(1));
  plan.target = plan.selection_id ? PlanTarget::Selection : PlanTarget::Memo;
  plan.kind = QUILLET_TRY(parse_plan_kind(head.kind));
  plan.due_date = QUILLET_TRY(row.read<OptionalText>(4));
  plan.selected_text = QUILLET_TRY(row.read<OptionalText>(5));
  plan.custom_action_text = QUILLET_TRY(row.read<Text>(6));
  plan.created_at = QUILLET_TRY(row.read<Text>(7));
  plan.updated_at = QUILLET_TRY(row.read<Text>(8));
  return plan;
}

// The alerts and the recurrence of one plan.
struct PlanSideRows {
  std::vector<PlanAlertRow> alerts;
  std::optional<PlanRecurrenceRow> recurrence;
};

Result<PlanSideRows> read_side_rows(Connection& c, const std::string& plan_id) {
  PlanSideRows side;
  {
    auto alerts = QUILLET_TRY(c.prepare_cached(kAlertsSql));
    QUILLET_TRY(alerts->bind_text(1, plan_id));
    QUILLET_TRY(alerts->for_each_row([&](const Statement& row) -> Result<void> {
      side.alerts.push_back(QUILLET_TRY(alert_row(row)));
      return {};
    }));
  }
  auto recurrence = QUILLET_TRY(c.prepare_cached(kRecurrenceSql));
  QUILLET_TRY(recurrence->bind_text(1, plan_id));
  auto first = QUILLET_TRY(recurrence->query_one(recurrence_row));
  if (first) side.recurrence = QUILLET_TRY(std::move(*first));
  return side;
}

Result<MemoPlanRow> map_plan_row(Connection& c, const Statement& row) {
  PlanRowHead head = QUILLET_TRY(plan_row_head(row));
  auto side = read_side_rows(c, head.id);
  if (!side) return core::fail(std::string(kInvalidPlanRow));  // the cause is not passed on
  MemoPlanRow plan = QUILLET_TRY(plan_row_rest(row, std::move(head)));
  plan.alerts = std::move(side->alerts);
  plan.recurrence = std::move(side->recurrence);
  return plan;
}

// ---- Many memos at once -----------------------------------------------------------------------------------------

// The statements of the single-memo readers over all the memos (or plans) whose ids ?1 binds as a JSON array.
// The array is walked in its order and each id looked up in the index on its column, so no temporary index of
// the ids is built; a row names the position of its memo (or plan) in the array as its last column. A memo's
// labels come in two steps: its links (label id, memo position), then each linked label once by its id, so that
// a label shared by many memos is read once. Labels are put in name order per memo (names are unique); plans
// come in their order; alerts of equal minutes in their id order.
#define QUILLET_EACH_ID "FROM json_each(?1) j CROSS JOIN "
constexpr std::string_view kTagLinksOfSql =
    "SELECT nt.tag_id, j.key " QUILLET_EACH_ID "memo_tags nt ON nt.memo_id = j.value";
constexpr std::string_view kTagsByIdSql = "SELECT t.id, t.name, t.color " QUILLET_EACH_ID "tags t ON t.id = j.value";
constexpr std::string_view kCategoryLinksOfSql =
    "SELECT nc.category_id, j.key " QUILLET_EACH_ID "memo_categories nc ON nc.memo_id = j.value";
constexpr std::string_view kCategoriesByIdSql =
    "SELECT c.id, c.name, c.color " QUILLET_EACH_ID "categories c ON c.id = j.value";
constexpr std::string_view kPlansOfSql =
    "SELECT p.id, p.owner_memo_id, p.selection_id, p.kind, p.due_date, s.selected_text, p.custom_action_text, "
    "p.created_at, p.updated_at, j.key " QUILLET_EACH_ID
    "memo_plans p ON p.owner_memo_id = j.value LEFT JOIN memo_selections s ON s.id = p.selection_id "
    "ORDER BY p.created_at, p.id";
constexpr std::string_view kAlertsOfSql =
    "SELECT a.id, a.plan_id, a.minutes_before, j.key " QUILLET_EACH_ID
    "memo_plan_alerts a ON a.plan_id = j.value ORDER BY a.minutes_before, a.id";
constexpr std::string_view kRecurrencesOfSql =
    "SELECT r.id, r.plan_id, r.recurrence_type, r.interval_value, r.custom_unit, r.end_date, r.max_occurrences, "
    "j.key " QUILLET_EACH_ID "memo_plan_recurrence r ON r.plan_id = j.value ORDER BY r.id";
#undef QUILLET_EACH_ID

// A JSON array of texts.
class JsonIds {
 public:
  void add(std::string_view id) {
    text_ += text_.empty() ? '[' : ',';
    core::json::append_escaped(text_, id);
  }
  bool empty() const { return text_.empty(); }
  std::string text() const { return text_.empty() ? "[]" : text_ + ']'; }

 private:
  std::string text_;
};

// The position in the bound array that a row of the statements above belongs to (its last column), or none
// when it is out of `count`.
std::optional<std::size_t> row_position(const Statement& row, int column, std::size_t count) {
  const std::int64_t key = row.column_int64(column);
  if (key < 0 || static_cast<std::uint64_t>(key) >= count) return std::nullopt;
  return static_cast<std::size_t>(key);
}

// Fills `list` of the memos at the positions of the bound `ids` with their labels: the links from
// `links_sql`, then each linked label once from `labels_sql`. Like the single-memo reader, a label row that
// cannot be read is left out and a failing step fails the reading.
Result<void> load_labels_of(Connection& c, std::string_view links_sql, std::string_view labels_sql,
                            bool tolerate_missing_tables, const std::string& ids,
                            std::span<MemoRecord* const> by_position, std::vector<MemoLabelRow> MemoRecord::*list) {
  struct Link {
    std::size_t position;
    std::int64_t label_id;
  };
  std::vector<Link> links;
  std::unordered_map<std::int64_t, std::optional<MemoLabelRow>> labels;  // each linked id; empty until read
  {
    auto statement = QUILLET_TRY(label_statement(c, links_sql, tolerate_missing_tables));
    if (!statement) return {};
    Statement& st = **statement;
    QUILLET_TRY(st.bind_text(1, ids));
    for (;;) {
      auto step = st.step();
      if (!step && tolerate_missing_tables && is_missing_table_error(step.error())) return {};
      if (!step) return core::fail(std::move(step).error());
      if (*step == core::Step::done) break;
      // A label id that is not an integer matches no label row, as in the single-memo reader's join.
      if (st.column_type(0) != core::ColumnType::integer) continue;
      if (auto at = row_position(st, 1, by_position.size())) {
        links.push_back(Link{*at, st.column_int64(0)});
        labels.try_emplace(links.back().label_id);
      }
    }
  }
  if (links.empty()) return {};

  std::string label_ids = "[";
  for (const auto& [id, label] : labels) {
    if (label_ids.size() > 1) label_ids += ',';
    label_ids += std::to_string(id);
  }
  label_ids += ']';
  {
    auto statement = QUILLET_TRY(label_statement(c, labels_sql, tolerate_missing_tables));
    if (!statement) return {};
    Statement& st = **statement;
    QUILLET_TRY(st.bind_text(1, label_ids));
    auto read = read_label_rows(st, [&](const Statement&, MemoLabelRow label) {
      if (auto found = labels.find(label.id); found != labels.end()) found->second = std::move(label);
    });
    if (!read && tolerate_missing_tables && is_missing_table_error(read.error())) return {};
    if (!read) return std::unexpected(std::move(read).error());
  }

  for (const Link& link : links) {
    const std::optional<MemoLabelRow>& label = labels.at(link.label_id);
    if (label) (by_position[link.position]->*list).push_back(*label);
  }
  for (MemoRecord* record : by_position) {
    std::sort((record->*list).begin(), (record->*list).end(),
              [](const MemoLabelRow& a, const MemoLabelRow& b) { return a.name < b.name; });
  }
  return {};
}

// The alerts and recurrences of many plans, by the plan's position in the bound array. A plan marked in
// `faulty` has a row that cannot be read; with `all_faulty` (a statement that cannot be prepared, or a failing
// step) none can be read.
struct ManyPlanSideRows {
  std::vector<PlanSideRows> rows;
  std::vector<bool> faulty;
  bool all_faulty = false;
};

// Runs `sql` with `ids` bound and hands each row with its plan's rows (position in column `position_column`) to
// `on_row`, which returns false for a row it cannot read.
template <class OnRow>
void read_many_side_rows(Connection& c, std::string_view sql, const std::string& ids, int position_column,
                         ManyPlanSideRows& side, OnRow&& on_row) {
  auto statement = c.prepare_cached(sql);
  if (!statement || !(*statement)->bind_text(1, ids)) {
    side.all_faulty = true;
    return;
  }
  Statement& st = **statement;
  for (;;) {
    auto step = st.step();
    if (!step) {
      side.all_faulty = true;
      return;
    }
    if (*step == core::Step::done) return;
    const auto at = row_position(st, position_column, side.rows.size());
    if (at && !on_row(st, side.rows[*at])) side.faulty[*at] = true;
  }
}

ManyPlanSideRows load_many_side_rows(Connection& c, const std::string& plan_ids, std::size_t plan_count) {
  ManyPlanSideRows side;
  side.rows.resize(plan_count);
  side.faulty.resize(plan_count);
  read_many_side_rows(c, kAlertsOfSql, plan_ids, 3, side, [](const Statement& row, PlanSideRows& rows) {
    auto alert = alert_row(row);
    if (alert) rows.alerts.push_back(std::move(*alert));
    return alert.has_value();
  });
  if (side.all_faulty) return side;
  read_many_side_rows(c, kRecurrencesOfSql, plan_ids, 7, side, [](const Statement& row, PlanSideRows& rows) {
    if (rows.recurrence) return true;  // only a plan's first recurrence row counts
    auto recurrence = recurrence_row(row);
    if (recurrence) rows.recurrence = std::move(*recurrence);
    return recurrence.has_value();
  });
  return side;
}

// A plan row read before the alerts and recurrences of all plans are known: the plan without them and its
// position among the plan ids, or the fault of its head (no position) or of its rest.
struct PendingPlan {
  MemoRecord* record;
  std::optional<std::size_t> position;
  Result<MemoPlanRow> plan;
};

}  // namespace

Result<MemoRow> read_memo_row(const Statement& row) {
  // A statement of fourteen columns leaves out the text layers, columns 4 to 6 of the full layout.
  const bool has_text_layers = row.column_count() > 14;
  const int after_layers = has_text_layers ? 7 : 4;
  MemoRow memo;
  memo.id = QUILLET_TRY(row.read<Text>(0));
  memo.content = QUILLET_TRY(row.read<Text>(1));
  memo.title = QUILLET_TRY(row.read<Text>(2));
  memo.created_at = QUILLET_TRY(row.read<Text>(3));
  if (has_text_layers) {
    memo.source_text = QUILLET_TRY(row.read<Text>(4));
    memo.processed_text = QUILLET_TRY(row.read<Text>(5));
    memo.last_text_layer = QUILLET_TRY(row.read<Text>(6));
  }
  memo.config_json = QUILLET_TRY(row.read<Text>(after_layers));
  memo.is_fast_record = QUILLET_TRY(row.read<std::int32_t>(after_layers + 1)) != 0;
  memo.source_type = QUILLET_TRY(row.read<OptionalText>(after_layers + 2));
  memo.pipeline_session_id = QUILLET_TRY(row.read<OptionalText>(after_layers + 3));
  memo.is_viewed = QUILLET_TRY(row.read<std::int32_t>(after_layers + 4)) != 0;
  memo.is_pinned = QUILLET_TRY(row.read<std::int32_t>(after_layers + 5)) != 0;
  memo.audio_file_path = QUILLET_TRY(row.read<OptionalText>(after_layers + 6));
  memo.memo_completed_at = QUILLET_TRY(row.read<OptionalText>(after_layers + 7));
  memo.error_message = QUILLET_TRY(row.read<OptionalText>(after_layers + 8));
  memo.custom_action_text = QUILLET_TRY(row.read<Text>(after_layers + 9));
  return memo;
}

Result<PlanKind> parse_plan_kind(std::string_view text) {
  if (text == "reminder") return PlanKind::Reminder;
  if (text == "agent") return PlanKind::Agent;
  return core::fail(std::string(kInvalidPlanRow));
}

Result<std::vector<MemoLabelRow>> load_memo_tags(Connection& c, std::string_view memo_id) {
  return load_labels(c, kTagsSql, false, memo_id);
}

Result<std::vector<MemoLabelRow>> load_memo_categories(Connection& c, std::string_view memo_id) {
  return load_labels(c, kCategoriesSql, true, memo_id);
}

Result<std::vector<MemoPlanRow>> load_memo_plans(Connection& c, std::string_view memo_id) {
  auto statement = QUILLET_TRY(c.prepare_cached(kPlansSql));
  QUILLET_TRY(statement->bind_text(1, memo_id));
  std::vector<MemoPlanRow> plans;
  QUILLET_TRY(statement->for_each_row([&](const Statement& row) -> Result<void> {
    plans.push_back(QUILLET_TRY(map_plan_row(c, row)));
    return {};
  }));
  return plans;
}

Result<void> load_related_rows(Connection& c, std::span<MemoRecord> records) {
  if (records.empty()) return {};
  for (MemoRecord& record : records) {
    record.tags.clear();
    record.categories.clear();
    record.plans.clear();
  }
  // Each memo id once, in the order of the records; a record whose id came earlier is filled from the first one
  // at the end.
  std::unordered_map<std::string_view, std::size_t> first_of;
  std::vector<MemoRecord*> by_position;
  JsonIds memo_ids;
  for (MemoRecord& record : records) {
    if (first_of.emplace(record.memo.id, by_position.size()).second) {
      memo_ids.add(record.memo.id);
      by_position.push_back(&record);
    }
  }
  const std::string ids = memo_ids.text();
  auto record_at = [&](const Statement& row, int column) -> MemoRecord* {
    const auto at = row_position(row, column, by_position.size());
    return at ? by_position[*at] : nullptr;
  };

  QUILLET_TRY(load_labels_of(c, kTagLinksOfSql, kTagsByIdSql, false, ids, by_position, &MemoRecord::tags));
  QUILLET_TRY(load_labels_of(c, kCategoryLinksOfSql, kCategoriesByIdSql, true, ids, by_position,
                             &MemoRecord::categories));

  // The plans, read whole except for their alerts and recurrences, which are then read for all of them at once.
  std::vector<PendingPlan> pending;
  JsonIds plan_ids;
  std::size_t plan_count = 0;
  {
    auto statement = QUILLET_TRY(c.prepare_cached(kPlansOfSql));
    QUILLET_TRY(statement->bind_text(1, ids));
    QUILLET_TRY(statement->for_each_row([&](const Statement& row) {
      MemoRecord* record = record_at(row, 9);
      if (record == nullptr) return;
      auto head = plan_row_head(row);
      if (!head) {
        pending.push_back(PendingPlan{record, std::nullopt, core::fail(std::move(head).error())});
        return;
      }
      plan_ids.add(head->id);
      pending.push_back(PendingPlan{record, plan_count++, plan_row_rest(row, std::move(*head))});
    }));
  }
  ManyPlanSideRows side;
  if (plan_count > 0) side = load_many_side_rows(c, plan_ids.text(), plan_count);

  // A memo's plans fail at the first faulty one, as reading them one by one would.
  std::unordered_map<const MemoRecord*, core::Error> faults;
  for (PendingPlan& plan : pending) {
    if (faults.contains(plan.record)) continue;
    if (plan.position && (side.all_faulty || side.faulty[*plan.position])) {
      faults.emplace(plan.record, core::Error(std::string(kInvalidPlanRow)));
    } else if (!plan.plan) {
      faults.emplace(plan.record, std::move(plan.plan).error());
    } else {
      PlanSideRows& rows = side.rows[*plan.position];
      plan.plan->alerts = std::move(rows.alerts);
      plan.plan->recurrence = std::move(rows.recurrence);
      plan.record->plans.push_back(std::move(*plan.plan));
    }
  }
  for (MemoRecord& record : records) {
    if (auto fault = faults.find(&record); fault != faults.end()) return core::fail(std::move(fault->second));
  }

  for (MemoRecord& record : records) {
    const MemoRecord* first = by_position[first_of.at(record.memo.id)];
    if (first == &record) continue;
    record.tags = first->tags;
    record.categories = first->categories;
    record.plans = first->plans;
  }
  return {};
}

Result<std::optional<MemoRecord>> load_memo_by_id(Connection& c, std::string_view memo_id) {
  MemoRecord record;
  {
    Statement st = QUILLET_TRY(c.prepare(kMemoSql));
    QUILLET_TRY(st.bind_text(1, memo_id));
    if (QUILLET_TRY(st.step()) == core::Step::done) return std::optional<MemoRecord>();
    record.memo = QUILLET_TRY(read_memo_row(st));
  }  // the memo statement is finished before the rows that hang on the memo are read
  record.tags = QUILLET_TRY(load_memo_tags(c, record.memo.id));
  record.categories = QUILLET_TRY(load_memo_categories(c, record.memo.id));
  record.plans = QUILLET_TRY(load_memo_plans(c, record.memo.id));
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

Result<std::optional<MemoRecord>> load_memo_with_revision(Connection& c, std::string_view memo_id, bool store_ready) {
  std::optional<MemoRecord> record = QUILLET_TRY(load_memo_by_id(c, memo_id));
  if (!record || !store_ready) return record;
  const std::optional<Document> document = QUILLET_TRY(project_document(c, "note", memo_id, true));
  if (!document) return record;
  record->document_revision = core::concat({"doc:", QUILLET_TRY(document_stable_checksum(*document))});
  return record;
}

Result<core::UtcInstant> review_draft_expiry(std::string_view created_at) {
  return QUILLET_TRY(core::parse_rfc3339(created_at)) + kReviewDraftLifetime;
}

Result<void> check_memo_reviewable(Connection& c, std::string_view memo_id, core::UtcInstant now) {
  Statement st = QUILLET_TRY(c.prepare("SELECT is_fast_record,memo_completed_at,created_at FROM memos WHERE id=?1"));
  QUILLET_TRY(st.bind_text(1, memo_id));
  if (QUILLET_TRY(st.step()) == core::Step::done) {
    return core::api_failure(core::ErrorCode::NotFound, "Live memo not found");
  }
  const bool fast_record = QUILLET_TRY(st.read<std::optional<std::int64_t>>(0)).value_or(0) != 0;
  const std::optional<std::string> completed_at = QUILLET_TRY(st.read<std::optional<std::string>>(1));
  if (!fast_record || (completed_at && !core::is_blank(*completed_at))) return {};
  if (now >= QUILLET_TRY(review_draft_expiry(QUILLET_TRY(st.read<std::string>(2))))) {
    return core::api_failure(core::ErrorCode::NotFound, "Review draft expired");
  }
  return {};
}

}  // namespace quillet::documents
