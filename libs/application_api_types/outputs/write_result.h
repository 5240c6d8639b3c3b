// The common result of memo writes, as outputs.apply returns it: the write's operation id, the ids it touched
// and its outcome word.
#pragma once

#include <string>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct MutationResult {
  std::string operation_id;
  std::vector<std::string> affected_ids;
  std::string status;
  bool operator==(const MutationResult&) const = default;
};
const core::json::RecordSpec& describe(const MutationResult*);

}  // namespace quillet::application_api_types
