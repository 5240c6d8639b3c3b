// Selection rows and the connections between selections.
//
// Every selection is anchored by annotation markup in its memo's text layers and has a row in memo_selections.
// Connections (memo_selection_connections, smaller id first, undirected) link two selections, possibly of two
// memos; a plan may hang on a selection (memo_plans.selection_id). A selection is removable when nothing holds
// it: no plan, no connection, no comment or discussion in any layer. Removing it unwraps its spans in every
// layer and deletes its row.
//
// Everything here runs on the caller's connection inside the caller's transaction and opens none of its own;
// database errors come back unchanged and nothing is rolled back here.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// (memo id, selection id) pairs, ordered by memo id, then selection id.
using SelectionKeys = std::set<std::pair<std::string, std::string>>;

// Connection rows as stored: (selection_a_id, selection_b_id).
using ConnectionRows = std::set<std::pair<std::string, std::string>>;

enum class ConnectedBy { memo, selection };

// The selections at the other end of every connection of the given memos (by memo) or selections (by
// selection). The other end may be in the same memo.
core::Result<SelectionKeys> connected_selections(core::Connection& c, const std::vector<std::string>& keys,
                                                 ConnectedBy mode);

// Removes each listed selection that still exists and that nothing references; returns those removed, in
// order. The first error ends it; removals already made stay in the caller's transaction.
core::Result<std::vector<std::pair<std::string, std::string>>> remove_unreferenced_selections(
    core::Connection& c, const SelectionKeys& selections);

// Removes the selection when nothing references it: unwraps it in the memo's layers (writing them, with
// last_edited_at, only when one changed) and deletes its row. True when a row was deleted. Fails with "Query
// returned no rows" when the memo does not exist, or with a grouping error of any layer.
core::Result<bool> remove_selection_if_unreferenced(core::Connection& c, std::string_view memo_id,
                                                    std::string_view selection_id);

// A memo's three text layers (source_text and processed_text may be NULL).
struct MemoTextLayers {
  std::string content;
  std::optional<std::string> source_text;
  std::optional<std::string> processed_text;
  friend bool operator==(const MemoTextLayers&, const MemoTextLayers&) = default;
};

// The text change that removing one selection makes to its memo.
struct SelectionRemovalEdit {
  MemoTextLayers before;
  MemoTextLayers after;
};

// The edit that removes the selection from these layers, or none when a plan (other than `ignored_plan`), a
// connection (other than those in `ignored_connections`, when given) or a comment in any layer still holds
// it. Fails with a grouping error of any layer.
core::Result<std::optional<SelectionRemovalEdit>> compute_selection_removal(
    core::Connection& c, std::string_view selection_id, const std::optional<std::string>& ignored_plan,
    const MemoTextLayers& layers, const std::optional<ConnectionRows>& ignored_connections = std::nullopt);

// The same, with the layers read from the memo's row ("Query returned no rows" when there is none).
core::Result<std::optional<SelectionRemovalEdit>> compute_selection_removal(
    core::Connection& c, std::string_view selection_id, const std::optional<std::string>& ignored_plan,
    std::string_view memo_id, const std::optional<ConnectionRows>& ignored_connections = std::nullopt);

}  // namespace quillet::memos
