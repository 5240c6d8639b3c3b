// The checkbox change `list_selection.update` asks a mounted memo list to make, tagged by `kind`: check or
// uncheck explicit rows, explicit memos, one occurrence of a memo in the tree, the header set, the memos of one
// tag or category choice, or clear every check. `checked` true checks, false unchecks. Id lists may be empty
// and may repeat; strings are taken as they are.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct RowsSelectionAction {
  std::vector<std::string> row_ids;  // `row_id` values of listed rows
  bool checked = false;
  bool operator==(const RowsSelectionAction&) const = default;
};
struct MemosSelectionAction {
  std::vector<std::string> memo_ids;
  bool checked = false;
  bool operator==(const MemosSelectionAction&) const = default;
};
struct OccurrenceSelectionAction {
  std::string origin;  // the `origin` of a listed row
  bool checked = false;
  bool operator==(const OccurrenceSelectionAction&) const = default;
};
// The list's header set.
struct AllSelectionAction {
  bool checked = false;
  bool operator==(const AllSelectionAction&) const = default;
};
struct MetadataSelectionAction {
  std::string choice_id;  // a choice of `list_selection.choices`
  bool checked = false;
  bool operator==(const MetadataSelectionAction&) const = default;
};
// Ignores any member beside `kind`, which its canonical form therefore drops.
struct ClearSelectionAction {
  bool operator==(const ClearSelectionAction&) const = default;
};
const core::json::RecordSpec& describe(const RowsSelectionAction*);
const core::json::RecordSpec& describe(const MemosSelectionAction*);
const core::json::RecordSpec& describe(const OccurrenceSelectionAction*);
const core::json::RecordSpec& describe(const AllSelectionAction*);
const core::json::RecordSpec& describe(const MetadataSelectionAction*);
const core::json::RecordSpec& describe(const ClearSelectionAction*);

using ListSelectionAction =
    std::variant<RowsSelectionAction, MemosSelectionAction, OccurrenceSelectionAction, AllSelectionAction,
                 MetadataSelectionAction, ClearSelectionAction>;
const core::json::TaggedSpec& describe(const ListSelectionAction*);

}  // namespace quillet::application_api_types
