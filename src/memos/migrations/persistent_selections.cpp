#include "memos/migrations/persistent_selections.h"

#include <array>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "core/sqlite.h"
#include "core/text.h"
#include "core/time.h"
#include "memos/migrations/checks.h"
#include "memos/selection_source/legacy_anchors.h"

namespace quillet::memos {

namespace {

using core::Connection;
using core::Result;
using core::Statement;

constexpr std::string_view kCreateTables = R"sql(
CREATE TABLE memo_selections (
  id TEXT PRIMARY KEY,
  memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selected_text TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX idx_memo_selections_memo ON memo_selections(memo_id);
CREATE TABLE memo_selection_links (
  selection_a_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  selection_b_id TEXT NOT NULL REFERENCES memo_selections(id) ON DELETE CASCADE,
  PRIMARY KEY (selection_a_id, selection_b_id),
  CHECK (selection_a_id < selection_b_id)
);
CREATE INDEX idx_memo_selection_links_b ON memo_selection_links(selection_b_id);
CREATE TABLE memo_plans_v35 (
  id TEXT PRIMARY KEY,
  owner_memo_id TEXT NOT NULL REFERENCES memos(id) ON DELETE CASCADE,
  selection_id TEXT REFERENCES memo_selections(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('reminder', 'agent')),
  due_date TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX idx_memo_plans_selection ON memo_plans_v35(selection_id) WHERE selection_id IS NOT NULL;
)sql";

// The plan side tables (alerts, recurrence, completions, instance opens) keep their rows; they refer to the
// table by name, which the new table takes over.
constexpr std::string_view kReplacePlans = R"sql(
DROP INDEX IF EXISTS idx_memo_plans_owner;
DROP INDEX IF EXISTS idx_memo_plans_due;
DROP INDEX IF EXISTS idx_memo_plans_owner_target;
DROP TABLE memo_plans;
ALTER TABLE memo_plans_v35 RENAME TO memo_plans;
CREATE INDEX idx_memo_plans_owner ON memo_plans(owner_memo_id);
CREATE INDEX idx_memo_plans_due ON memo_plans(due_date);
CREATE INDEX idx_memo_plans_owner_selection ON memo_plans(owner_memo_id, selection_id);
)sql";

constexpr std::array<std::string_view, 3> kLegacyAttributes = {"data-plan", "data-linked-memo",
                                                              "data-linked-annotation"};

Result<bool> already_migrated(Connection& c) {
  if (!QUILLET_TRY(table_exists(c, "memo_selections"))) return false;
  if (!QUILLET_TRY(table_exists(c, "memo_selection_links")) &&
      !QUILLET_TRY(table_exists(c, "memo_selection_connections")))
    return false;
  if (!QUILLET_TRY(column_exists(c, "memo_plans", "selection_id"))) return false;
  return !QUILLET_TRY(column_exists(c, "memo_plans", "target")) &&
         !QUILLET_TRY(column_exists(c, "memo_plans", "sub_memo_markdown"));
}

struct MemoTexts {
  std::string id;
  std::array<std::string, 3> layers;  // content, source_text, processed_text
};

struct PendingLink {
  std::string selection;
  std::string linked_memo;
  std::string linked_selection;
};

struct PlanRow {
  std::optional<std::string> id, owner_memo_id, target, kind, due_date, created_at, updated_at;
};

// The move itself, inside the open transaction: creates the new tables, turns the inline anchors of every memo
// text layer into selection rows and strips their legacy attributes, binds each plan to its selection, stores
// the links between selections, and replaces the plan table with the new one.
Result<void> move_selections(Connection& c) {
  QUILLET_TRY(c.execute(std::string(kCreateTables)));

  std::vector<MemoTexts> memos;
  {
    auto st = QUILLET_TRY(c.prepare(
        "SELECT id, COALESCE(content, ''), COALESCE(source_text, ''), COALESCE(processed_text, '') FROM memos"));
    QUILLET_TRY(st.for_each_row([&](const Statement& row) {
      memos.push_back({row.column_text(0), {row.column_text(1), row.column_text(2), row.column_text(3)}});
    }));
  }
  const std::string now = core::format_utc_seconds(core::utc_now());

  std::map<std::string, std::string> plan_selection;  // plan id -> selection id
  std::vector<PendingLink> pending_links;
  auto insert_selection = QUILLET_TRY(c.prepare(
      "INSERT OR IGNORE INTO memo_selections (id, memo_id, selected_text, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?4)"));
  auto update_memo = QUILLET_TRY(
      c.prepare("UPDATE memos SET content = ?1, source_text = ?2, processed_text = ?3 WHERE id = ?4"));
  for (const MemoTexts& memo : memos) {
    for (const std::string& layer : memo.layers) {
      auto anchors = QUILLET_TRY(merge_legacy_anchors(read_annotation_link_attributes(layer)));
      for (const LegacyAnchor& anchor : anchors) {
        insert_selection.reset();
        QUILLET_TRY(insert_selection.bind_all(anchor.id, memo.id, anchor.text, now));
        QUILLET_TRY(insert_selection.step());
        auto owner = QUILLET_TRY(find_selection_memo(c, anchor.id));
        if (owner != memo.id) return core::fail(fmt::format("selection id {} belongs to multiple memos", anchor.id));

        if (anchor.plan) {
          auto [bound, inserted] = plan_selection.try_emplace(*anchor.plan, anchor.id);
          if (!inserted && bound->second != anchor.id)
            return core::fail(fmt::format("plan {} is attached to multiple selections", *anchor.plan));
        }
        if (anchor.linked_memo && anchor.linked_selection)
          pending_links.push_back({anchor.id, *anchor.linked_memo, *anchor.linked_selection});
      }
    }
    update_memo.reset();
    QUILLET_TRY(update_memo.bind_all(strip_legacy_annotation_attributes(memo.layers[0]),
                                     strip_legacy_annotation_attributes(memo.layers[1]),
                                     strip_legacy_annotation_attributes(memo.layers[2]), memo.id));
    QUILLET_TRY(update_memo.step());
  }

  std::vector<PlanRow> plans;
  {
    auto st = QUILLET_TRY(
        c.prepare("SELECT id, owner_memo_id, target, kind, due_date, created_at, updated_at FROM memo_plans"));
    QUILLET_TRY(st.for_each_row([&](const Statement& row) {
      plans.push_back({row.column_optional_text(0), row.column_optional_text(1), row.column_optional_text(2),
                       row.column_optional_text(3), row.column_optional_text(4), row.column_optional_text(5),
                       row.column_optional_text(6)});
    }));
  }
  auto insert_plan = QUILLET_TRY(c.prepare(
      "INSERT INTO memo_plans_v35 (id, owner_memo_id, selection_id, kind, due_date, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  for (const PlanRow& plan : plans) {
    const std::string id = plan.id.value_or("");
    const std::string target = plan.target.value_or("");
    std::optional<std::string> selection;
    if (target == "selection") {
      auto bound = plan_selection.find(id);
      if (bound == plan_selection.end())
        return core::fail(fmt::format("selection plan {} has no matching inline selection anchor", id));
      selection = bound->second;
    } else if (target != "memo") {
      return core::fail(fmt::format("unknown memo plan target {}", target));
    }
    insert_plan.reset();
    QUILLET_TRY(insert_plan.bind_all(plan.id, plan.owner_memo_id, selection, plan.kind, plan.due_date,
                                     plan.created_at, plan.updated_at));
    QUILLET_TRY(insert_plan.step());
  }

  auto insert_link = QUILLET_TRY(
      c.prepare("INSERT OR IGNORE INTO memo_selection_links (selection_a_id, selection_b_id) VALUES (?1, ?2)"));
  for (const PendingLink& link : pending_links) {
    auto owner = QUILLET_TRY(find_selection_memo(c, link.linked_selection));
    if (owner != link.linked_memo)
      return core::fail(fmt::format("linked selection {} is missing from expected memo {}", link.linked_selection,
                                    link.linked_memo));
    const bool ordered = link.selection < link.linked_selection;
    insert_link.reset();
    QUILLET_TRY(insert_link.bind_all(ordered ? link.selection : link.linked_selection,
                                     ordered ? link.linked_selection : link.selection));
    QUILLET_TRY(insert_link.step());
  }

  return c.execute(std::string(kReplacePlans));
}

Result<void> move_in_transaction(Connection& c) {
  auto tx = QUILLET_TRY(core::Transaction::begin(c, core::BeginMode::deferred));
  QUILLET_TRY(move_selections(c));
  return tx.commit();
}  // an unfinished transaction is rolled back here

// Removes every ` name="value"` from an attribute block; a value runs to the first double quote that is not
// preceded by an odd number of backslashes, or to the end of the block.
void remove_attribute(std::string& block, std::string_view name) {
  const std::string pattern = fmt::format(" {}=\"", name);
  for (std::size_t at = block.find(pattern); at != std::string::npos; at = block.find(pattern, at)) {
    std::size_t end = block.size();
    std::size_t backslashes = 0;
    for (std::size_t i = at + pattern.size(); i < block.size(); ++i) {
      if (block[i] == '"' && backslashes % 2 == 0) {
        end = i + 1;
        break;
      }
      backslashes = block[i] == '\\' ? backslashes + 1 : 0;
    }
    block.erase(at, end - at);
  }
}

}  // namespace

std::string strip_legacy_annotation_attributes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t marker = text.find("]{#", pos);
    if (marker == std::string_view::npos) break;
    const std::size_t body = marker + 3;
    // The block ends at the first "}" outside double quotes; inside them a backslash escapes the next byte.
    std::size_t close = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = body; i < text.size(); ++i) {
      if (quoted) {
        if (text[i] == '\\') {
          ++i;
        } else if (text[i] == '"') {
          quoted = false;
        }
      } else if (text[i] == '"') {
        quoted = true;
      } else if (text[i] == '}') {
        close = i;
        break;
      }
    }
    if (close == std::string_view::npos) break;

    out.append(text.substr(pos, body - pos));
    std::string_view block = text.substr(body, close - body);
    if (block.find(".memo-annotation") == std::string_view::npos) {
      out.append(block);
    } else {
      std::string stripped(block);
      for (std::string_view name : kLegacyAttributes) remove_attribute(stripped, name);
      out.append(core::trim(stripped));
    }
    out += '}';
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

Result<std::optional<std::string>> find_selection_memo(Connection& c, std::string_view selection_id) {
  auto st = QUILLET_TRY(c.prepare("SELECT memo_id FROM memo_selections WHERE id = ?1"));
  QUILLET_TRY(st.bind_all(selection_id));
  return st.query_one([](const Statement& row) { return row.column_text(0); });
}

Result<std::int64_t> count_foreign_key_violations(Connection& c) {
  auto st = QUILLET_TRY(c.prepare("SELECT COUNT(*) FROM pragma_foreign_key_check"));
  auto count = QUILLET_TRY(st.query_one([](const Statement& row) { return row.column_int64(0); }));
  return count.value_or(0);
}

Result<void> migrate_persistent_selections(Connection& c) {
  if (QUILLET_TRY(already_migrated(c))) return {};
  const bool canonical_v34 = QUILLET_TRY(table_exists(c, "memo_plans")) &&
                             QUILLET_TRY(column_exists(c, "memo_plans", "target")) &&
                             QUILLET_TRY(column_exists(c, "memo_plans", "sub_memo_markdown"));
  if (!canonical_v34) return core::fail("cannot migrate memo selections: memo_plans is not canonical v34");

  print_progress("[Memos] Migrating schema v34\u2192v35: persistent memo selections");
  QUILLET_TRY(c.execute("PRAGMA foreign_keys = OFF;"));
  // Foreign keys stay off while the old plan table is dropped and replaced; they are switched on again
  // whatever happens, outside the transaction (SQLite ignores the setting inside one).
  Result<void> moved = move_in_transaction(c);
  QUILLET_TRY(c.execute("PRAGMA foreign_keys = ON;"));
  if (!moved) return moved;

  const std::int64_t broken = QUILLET_TRY(count_foreign_key_violations(c));
  if (broken > 0) return core::fail(fmt::format("memo selection migration left {} broken foreign keys", broken));
  return {};
}

}  // namespace quillet::memos
