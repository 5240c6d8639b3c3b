// The acceptance of a durable job: the answer of every operation that submits or steers one.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// `status` is the jobs service's word; the type does not restrict it. Open.
struct JobSubmissionResult {
  std::string operation_id;
  std::string status;
  std::string job_id;
  std::string report_id;
  bool operator==(const JobSubmissionResult&) const = default;
};
const core::json::RecordSpec& describe(const JobSubmissionResult*);

}  // namespace quillet::application_api_types
