#include "memos/selections/selection_rows.h"

#include <string>

#include "core/sqlite.h"
#include "core/time.h"
#include "memos/selection_source/annotation_markup.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::memos {

namespace {

using core::Connection;
using core::Result;
using core::Statement;

// The far ends of the connections of the local selections; the caller appends the condition on `local`.
constexpr std::string_view kConnectedSelections =
    "SELECT DISTINCT remote.memo_id,remote.id FROM memo_selection_connections edge "
    "JOIN memo_selections local ON local.id=edge.selection_a_id OR local.id=edge.selection_b_id "
    "JOIN memo_selections remote ON remote.id=CASE WHEN local.id=edge.selection_a_id THEN edge.selection_b_id "
    "ELSE edge.selection_a_id END WHERE ";

Result<bool> query_flag(Statement& st) {
  auto row = QUILLET_TRY(st.query_one([](const Statement& r) { return r.column_int64(0) != 0; }));
  return row.value_or(false);
}

Result<MemoTextLayers> read_layers(Connection& c, std::string_view memo_id) {
  auto st = QUILLET_TRY(c.prepare("SELECT content, source_text, processed_text FROM memos WHERE id = ?1"));
  QUILLET_TRY(st.bind_all(memo_id));
  auto layers = QUILLET_TRY(st.query_one([](const Statement& row) {
    return MemoTextLayers{row.column_text(0), row.column_optional_text(1), row.column_optional_text(2)};
  }));
  if (!layers) return core::fail("Query returned no rows");
  return std::move(*layers);
}

Result<bool> has_comment(std::string_view text, std::string_view selection_id) {
  const LogicalSelections selections = QUILLET_TRY(collect_logical_selections(text));
  auto entry = selections.find(std::string(selection_id));
  return entry != selections.end() && entry->second.has_value();
}

}  // namespace

Result<SelectionKeys> connected_selections(Connection& c, const std::vector<std::string>& keys, ConnectedBy mode) {
  auto st = QUILLET_TRY(c.prepare(std::string(kConnectedSelections) +
                                  (mode == ConnectedBy::memo ? "local.memo_id=?1" : "local.id=?1")));
  SelectionKeys connected;
  for (const std::string& key : keys) {
    st.reset();
    QUILLET_TRY(st.bind_all(key));
    QUILLET_TRY(st.for_each_row(
        [&](const Statement& row) { connected.emplace(row.column_text(0), row.column_text(1)); }));
  }
  return connected;
}

Result<std::vector<std::pair<std::string, std::string>>> remove_unreferenced_selections(
    Connection& c, const SelectionKeys& selections) {
  std::vector<std::pair<std::string, std::string>> removed;
  auto exists = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM memo_selections WHERE id=?1 AND memo_id=?2)"));
  for (const auto& [memo_id, selection_id] : selections) {
    exists.reset();
    QUILLET_TRY(exists.bind_all(selection_id, memo_id));
    if (!QUILLET_TRY(query_flag(exists))) continue;
    if (QUILLET_TRY(remove_selection_if_unreferenced(c, memo_id, selection_id))) removed.emplace_back(memo_id, selection_id);
  }
  return removed;
}

Result<bool> remove_selection_if_unreferenced(Connection& c, std::string_view memo_id, std::string_view selection_id) {
  auto edit = QUILLET_TRY(compute_selection_removal(c, selection_id, std::nullopt, memo_id));
  if (!edit) return false;
  if (edit->after != edit->before) {
    auto update = QUILLET_TRY(c.prepare(
        "UPDATE memos SET content = ?1, source_text = ?2, processed_text = ?3, last_edited_at = ?4 WHERE id = ?5"));
    QUILLET_TRY(update.bind_all(edit->after.content, edit->after.source_text, edit->after.processed_text,
                                core::format_utc_seconds(core::utc_now()), memo_id));
    QUILLET_TRY(update.step());
  }
  auto remove = QUILLET_TRY(c.prepare("DELETE FROM memo_selections WHERE id = ?1 AND memo_id = ?2"));
  QUILLET_TRY(remove.bind_all(selection_id, memo_id));
  QUILLET_TRY(remove.step());
  return c.changes() > 0;
}

Result<std::optional<SelectionRemovalEdit>> compute_selection_removal(
    Connection& c, std::string_view selection_id, const std::optional<std::string>& ignored_plan,
    const MemoTextLayers& layers, const std::optional<ConnectionRows>& ignored_connections) {
  auto plan = QUILLET_TRY(
      c.prepare("SELECT EXISTS (SELECT 1 FROM memo_plans WHERE selection_id = ?1 AND (?2 IS NULL OR id<>?2))"));
  QUILLET_TRY(plan.bind_all(selection_id, ignored_plan));
  const bool has_plan = QUILLET_TRY(query_flag(plan));

  bool has_connection = false;
  if (ignored_connections) {
    auto st = QUILLET_TRY(c.prepare(
        "SELECT selection_a_id,selection_b_id FROM memo_selection_connections WHERE selection_a_id=?1 OR "
        "selection_b_id=?1"));
    QUILLET_TRY(st.bind_all(selection_id));
    QUILLET_TRY(st.for_each_row([&](const Statement& row) {
      if (!ignored_connections->contains({row.column_text(0), row.column_text(1)})) has_connection = true;
    }));
  } else {
    auto st = QUILLET_TRY(c.prepare(
        "SELECT EXISTS(SELECT 1 FROM memo_selection_connections WHERE selection_a_id=?1 OR selection_b_id=?1)"));
    QUILLET_TRY(st.bind_all(selection_id));
    has_connection = QUILLET_TRY(query_flag(st));
  }
  if (has_plan || has_connection) return std::nullopt;

  // Every layer is grouped before deciding, so that inconsistent annotations in any layer stop the removal.
  bool commented = QUILLET_TRY(has_comment(layers.content, selection_id));
  for (const auto* layer : {&layers.source_text, &layers.processed_text}) {
    if (*layer && QUILLET_TRY(has_comment(**layer, selection_id))) commented = true;
  }
  if (commented) return std::nullopt;

  SelectionRemovalEdit edit{layers, layers};
  edit.after.content = remove_annotation_markup(layers.content, selection_id);
  if (layers.source_text) edit.after.source_text = remove_annotation_markup(*layers.source_text, selection_id);
  if (layers.processed_text)
    edit.after.processed_text = remove_annotation_markup(*layers.processed_text, selection_id);
  return edit;
}

Result<std::optional<SelectionRemovalEdit>> compute_selection_removal(
    Connection& c, std::string_view selection_id, const std::optional<std::string>& ignored_plan,
    std::string_view memo_id, const std::optional<ConnectionRows>& ignored_connections) {
  const MemoTextLayers layers = QUILLET_TRY(read_layers(c, memo_id));
  return compute_selection_removal(c, selection_id, ignored_plan, layers, ignored_connections);
}

}  // namespace quillet::memos
