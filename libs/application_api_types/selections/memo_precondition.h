// The optimistic-concurrency guard of one memo, which requests of many domains carry.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The memo and the revision the caller read. Closed.
struct MemoPrecondition {
  std::string memo_id;
  std::string expected_revision;
  bool operator==(const MemoPrecondition&) const = default;
};
const core::json::RecordSpec& describe(const MemoPrecondition*);

}  // namespace quillet::application_api_types
