#include "memos/migrations/persistent_selections.h"

#include "core/sqlite.h"
#include "memos/migrations/checks.h"

namespace quillet::memos {

namespace {

core::Result<bool> already_migrated(core::Connection& c) {
  if (!QUILLET_TRY(table_exists(c, "memo_selections"))) return false;
  if (!QUILLET_TRY(table_exists(c, "memo_selection_links")) &&
      !QUILLET_TRY(table_exists(c, "memo_selection_connections")))
    return false;
  if (!QUILLET_TRY(column_exists(c, "memo_plans", "selection_id"))) return false;
  return !QUILLET_TRY(column_exists(c, "memo_plans", "target")) &&
         !QUILLET_TRY(column_exists(c, "memo_plans", "sub_memo_markdown"));
}

}  // namespace

core::Result<void> migrate_persistent_selections(core::Connection& c,
                                                 const std::function<core::Result<void>(core::Connection&)>& move) {
  if (QUILLET_TRY(already_migrated(c))) return {};
  const bool canonical_v34 = QUILLET_TRY(table_exists(c, "memo_plans")) &&
                             QUILLET_TRY(column_exists(c, "memo_plans", "target")) &&
                             QUILLET_TRY(column_exists(c, "memo_plans", "sub_memo_markdown"));
  if (!canonical_v34) return core::fail("cannot migrate memo selections: memo_plans is not canonical v34");
  return move ? move(c) : migrate_v34_to_v35(c);
}

core::Result<void> migrate_v34_to_v35(core::Connection&) { return core::fail("Selection migration is not available"); }

}  // namespace quillet::memos
