// The requests of the folder writes that keep the folder: create (with optional initial contents), update
// (name and single-document view) and move; and the result of every reorganising write.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/write_results.h"
#include "application_api_types/folders/organisation_records.h"
#include "application_api_types/labels/field_update.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The request of `folders.create`. Closed. `shared_folder_ids` none means the device default, an empty list
// keeps the folder Local; it and `contents` are left out of the canonical form when none, so the three states
// stay apart. Whether `index` fits the parent is the operation's check.
struct FolderCreateRequest {
  std::optional<std::vector<std::string>> shared_folder_ids;
  std::optional<std::string> name;
  FolderPrecondition parent;
  bool show_as_single = false;
  std::optional<core::json::Size> index;  // among the parent's entries, after the initial contents left theirs
  std::optional<FolderCreationContents> contents;
  std::string idempotency_key;
  bool operator==(const FolderCreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderCreateRequest*);

// The request of `folders.update`. Closed. `name` "clear" restores the automatic name; `show_as_single` none
// leaves the view as it is.
struct FolderUpdateRequest {
  std::string folder_id;
  std::string expected_revision;
  FieldUpdate name;
  std::optional<bool> show_as_single;
  std::string idempotency_key;
  bool operator==(const FolderUpdateRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderUpdateRequest*);

// The request of `folders.move`. Closed. `source` none: the current parent is found inside the transaction (and
// the key is left out of the canonical form); given, it guards that parent.
struct FolderMoveRequest {
  std::string folder_id;
  std::string expected_revision;
  std::optional<FolderPrecondition> source;
  FolderPrecondition destination;
  std::optional<core::json::Size> index;
  std::string idempotency_key;
  bool operator==(const FolderMoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderMoveRequest*);

// The result of `folders.create`, `folders.update`, `folders.move`, `folders.reorder` and `memos.move`: the
// common write result at the top level, and the evidence of the change (left out when none). Open.
struct FolderMutationResult {
  MutationResult receipt;
  std::optional<OrganizationPostconditions> postconditions;
  bool operator==(const FolderMutationResult&) const = default;
};
const core::json::RecordSpec& describe(const FolderMutationResult*);

}  // namespace quillet::application_api_types
