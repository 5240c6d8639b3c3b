// Schema step v32 -> v33: pairwise memo links become groups of the group tree.
#pragma once

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memos {

// Turns every connected set of linked memos (table memo_links, with the per-memo preferences of
// memo_link_preferences) into one group of the table `groups`, whose id is "group_" + the SHA-256 of the
// set's sorted member ids joined by NUL bytes; hangs every group under "group_root"; drops both legacy
// tables. All in one transaction. A database that already has memo_groups is left alone; one without either
// legacy table only gets `groups` with its root row.
core::Result<void> migrate_memo_links_to_groups(core::Connection& c);

}  // namespace quillet::memos
