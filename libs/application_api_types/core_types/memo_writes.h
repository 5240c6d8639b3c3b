// The requests of memo and draft creation and of their metadata updates. Creation may commit a whole-memo plan
// and an update one plan change in the same transaction as the memo save. Decoding checks the shape only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/labels/field_update.h"
#include "application_api_types/plans/memo_plan_change.h"
#include "application_api_types/plans/plan_create_fields.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// `memos.create` and `drafts.create`.
struct CreateRequest {
  std::string markdown;
  std::optional<std::string> title;
  std::optional<std::string> parent_folder_id;
  // None: the configured default; empty: this device only.
  std::optional<std::vector<std::string>> shared_folder_ids;
  std::vector<std::string> tag_ids;
  std::vector<std::string> category_ids;
  std::optional<PlanCreateFields> plan;
  std::string idempotency_key;
  bool operator==(const CreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const CreateRequest*);

// `memos.update` and `drafts.update`.
struct UpdateRequest {
  std::string memo_id;
  std::string expected_revision;
  std::string idempotency_key;
  std::optional<std::string> title;
  std::optional<std::vector<std::string>> tag_ids;  // none: unchanged; empty: remove all
  std::optional<std::vector<std::string>> category_ids;
  std::optional<MemoDocumentUpdate> document;
  std::optional<std::string> custom_action_text;  // none keeps the instruction, empty text clears it
  std::optional<MemoPlanChange> plan_change;
  FieldUpdate parent_folder_id;
  bool operator==(const UpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const UpdateRequest*);

}  // namespace quillet::application_api_types
