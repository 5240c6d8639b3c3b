// The request of `shared_folders.list`: the memos whose Shared-folder placement is asked for, none by default.
#pragma once

#include <string>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct SharedFoldersRequest {
  std::vector<std::string> memo_ids;
  bool operator==(const SharedFoldersRequest&) const = default;
};
const core::json::RecordSpec& describe(const SharedFoldersRequest*);

}  // namespace quillet::application_api_types
