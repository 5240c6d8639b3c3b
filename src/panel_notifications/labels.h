// Label statements shared by the memo operations: portable label ids to local ids, one label by local id, and
// replacing all labels of one kind on a memo. They open no transaction; writers run them inside their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::panel_notifications {

// Tags live in `tags`/`memo_tags`(tag_id), categories in `categories`/`memo_categories`(category_id); the
// document store maps their portable ids under the kind texts "tag" and "category".
enum class LabelKind { tag, category };

struct LabelRow {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> color;
  bool operator==(const LabelRow&) const = default;
};

// The local id of a live label with that portable id; "Live label not found" when it is not mapped or its label
// row is gone.
core::Result<std::int64_t> resolve_label_local_id(core::Connection& c, LabelKind kind, std::string_view portable_id);
// The same for each id in order; the first failure ends it.
core::Result<std::vector<std::int64_t>> resolve_label_local_ids(core::Connection& c, LabelKind kind,
                                                                const std::vector<std::string>& portable_ids);
core::Result<std::optional<LabelRow>> load_label(core::Connection& c, LabelKind kind, std::int64_t local_id);
// Makes `local_ids` (a repeated id stored once) the memo's labels of that kind. Checks first, before any write:
// "Memo not found", then "Label not found" for an id without a label row.
core::Result<void> replace_memo_labels(core::Connection& c, LabelKind kind, std::string_view memo_id,
                                       const std::vector<std::int64_t>& local_ids);

}  // namespace quillet::panel_notifications
