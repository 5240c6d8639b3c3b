// The request context captured when a job's request was invoked, as the job detail shows it: which job holds
// it, its revision and time, the presentation the user saw (carried as its JSON value), and the size and digest
// of the document and selection text captured with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// Closed.
struct CapturedTextSummary {
  std::uint64_t byte_count = 0;
  std::string sha256;
  bool operator==(const CapturedTextSummary&) const = default;
};
const core::json::RecordSpec& describe(const CapturedTextSummary*);

// None of its revisions authorises a write. Closed.
struct RequestContextSnapshot {
  std::string job_id;
  std::string revision;
  std::string captured_at;
  nlohmann::json presentation;
  std::optional<CapturedTextSummary> document_input;
  std::optional<CapturedTextSummary> selection_input;
  bool operator==(const RequestContextSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const RequestContextSnapshot*);

}  // namespace quillet::application_api_types
