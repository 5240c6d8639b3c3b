// The reference to one queue task that controls and the records of other domains carry.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// A queue task named with the control revision at which the caller observed it. Closed.
struct QueueTaskReference {
  std::string task_id;
  std::string expected_revision;
  bool operator==(const QueueTaskReference&) const = default;
};
const core::json::RecordSpec& describe(const QueueTaskReference*);

}  // namespace quillet::application_api_types
