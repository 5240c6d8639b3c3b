// Which memos a query covers with respect to Shared folders.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// Every memo, whatever folders it belongs to.
struct AllScope {
  bool operator==(const AllScope&) const = default;
};
// Memos that belong to no Shared folder.
struct LocalScope {
  bool operator==(const LocalScope&) const = default;
};
// Memos of the listed Shared folders.
struct FoldersScope {
  std::vector<std::string> folder_ids;
  bool operator==(const FoldersScope&) const = default;
};
const core::json::RecordSpec& describe(const AllScope*);
const core::json::RecordSpec& describe(const LocalScope*);
const core::json::RecordSpec& describe(const FoldersScope*);

// Tagged by `kind`: "all" and "local" ignore any other member; "folders" requires `folder_ids` and nothing else.
using SharedFolderScope = std::variant<AllScope, LocalScope, FoldersScope>;
const core::json::TaggedSpec& describe(const SharedFolderScope*);

}  // namespace quillet::application_api_types
