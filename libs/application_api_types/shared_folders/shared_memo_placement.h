// Where a memo sits with respect to Shared folders, as a memo snapshot shows it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct SharedMemoPlacement {
  std::string memo_id;
  std::vector<std::string> explicit_folder_ids;   // folders the memo was placed in explicitly
  std::vector<std::string> effective_folder_ids;  // folders the memo is in, in effect
  std::optional<std::string> origin_id;           // "local", a Shared folder id, or none for older memos
  bool operator==(const SharedMemoPlacement&) const = default;
};
const core::json::RecordSpec& describe(const SharedMemoPlacement*);

}  // namespace quillet::application_api_types
