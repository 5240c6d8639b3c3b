// The request that names one plan of a memo.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// Closed.
struct PlanRequest {
  std::string memo_id;
  std::string plan_id;
  bool operator==(const PlanRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlanRequest*);

}  // namespace quillet::application_api_types
