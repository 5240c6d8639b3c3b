// Selections, links and plans of a copied memo.
//
// A copy gets new ids for its selections and plans (old id -> new id maps). Those ids also stand in its texts:
// each annotation span carries its selection id, and may name a plan (data-plan) or a legacy link
// (data-linked-memo, data-linked-annotation). A copied text carries the new ids, keeps only the plans the copy
// has, no links at all, and only the selections that hold a copied plan or a non-blank comment; the others are
// unwrapped (their selected text stays). Every function works on a copy of its input.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::memos {

using IdMap = std::map<std::string, std::string>;

// Rewrites the attachment references of a text for renamed attachment files (old stored name -> new stored
// name); the memo files' reference renaming is passed in here.
using RenameAttachmentReferences = std::function<std::string(std::string_view text, const IdMap& renames)>;

// Every span gets its mapped id ("Selection mapping missing" when the map lacks it); a data-plan naming a mapped
// plan gets the new plan id, any other data-plan and every link attribute is removed; comments stay. Errors
// of the attribute parser pass through.
core::Result<std::string> remap_annotation_ids(std::string_view text, const IdMap& selection_id_map,
                                               const IdMap& plan_id_map);

// Unwraps, in ascending id order, every selection whose id is not in `plan_selection_ids` and whose comment is
// none or blank. Errors of the grouping pass through.
core::Result<std::string> unwrap_bare_annotations(std::string_view text, const std::set<std::string>& plan_selection_ids);

// remap_annotation_ids, then unwrap_bare_annotations, then `rename` with `attachment_renames` (not called when
// that map is empty; it must be set otherwise).
core::Result<std::string> rewrite_copied_text(std::string_view text, const IdMap& selection_id_map,
                                              const IdMap& plan_id_map, const std::set<std::string>& plan_selection_ids,
                                              const IdMap& attachment_renames, const RenameAttachmentReferences& rename);

// The new selection ids that the plans (a JSON array of plan entries) point to. Entries without a string
// selection_id are skipped; "Plan selection mapping missing" when the map lacks one.
core::Result<std::set<std::string>> plan_selection_ids(const nlohmann::json& plans, const IdMap& selection_id_map);

// The ids of all annotation spans of the texts.
std::set<std::string> anchored_selection_ids(const std::vector<std::string_view>& texts);

// What a copy's metadata needs to take over its selections and plans.
struct CopiedSelectionMaps {
  IdMap selection_id_map;
  IdMap plan_id_map;
  std::set<std::string> plan_selection_ids;
  IdMap attachment_renames;
};

// Brings the `selections`, `plans`, `links` and `selectionLinks` members of a copied memo's metadata in line
// with its rewritten texts (the body given here, memo.source_text and memo.processed_text as the metadata holds
// them once rewritten):
//   - a selection entry stays only when its mapped id is anchored in one of those texts; a kept entry gets the
//     mapped id, the copy's memo id, its selected_text rewritten like a text layer ("Invalid selected text"
//     when it is not a string) and the copy time as created_at and updated_at;
//   - each plan entry gets its new id, the copy's memo id as owner, its mapped selection id when it has a string
//     one ("Plan selection mapping missing" when unmapped), the copy time, and no completions;
//   - links and selectionLinks become empty: a copy carries no links.
core::Result<void> copy_selection_metadata(nlohmann::json& metadata, std::string_view rewritten_body,
                                           const CopiedSelectionMaps& maps, std::string_view copy_memo_id,
                                           std::string_view copied_at, const RenameAttachmentReferences& rename);

}  // namespace quillet::memos
