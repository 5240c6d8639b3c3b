// The context an agent request captured when it was made, kept unchanged with its job: the observation of the
// window, and the size and digest of the captured document and selection texts; and the page of captured text
// that `request_context.read` returns. None of its revisions authorises a write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "application_api_types/app_context/app_context.h"
#include "application_api_types/request_context/request_context_read.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One captured text, by size and digest. Closed.
struct CapturedTextSummary {
  std::uint64_t byte_count = 0;  // UTF-8 bytes
  std::string sha256;
  bool operator==(const CapturedTextSummary&) const = default;
};
const core::json::RecordSpec& describe(const CapturedTextSummary*);

// Where the captured selection lay in the captured document text: the text around it and which of the
// overlapping matches it was, counted from 1. Closed.
struct CapturedSelectionLocator {
  std::string prefix;
  std::string suffix;
  std::uint64_t occurrence = 1;
  bool operator==(const CapturedSelectionLocator&) const = default;
};
const core::json::RecordSpec& describe(const CapturedSelectionLocator*);

// Closed.
struct RequestContextSnapshot {
  std::string job_id;
  std::string revision;  // expected back by `request_context.read`
  std::string captured_at;
  AppContextSnapshot presentation;
  std::optional<CapturedTextSummary> document_input;   // none when no document text was captured
  std::optional<CapturedTextSummary> selection_input;  // none when no selection was captured
  bool operator==(const RequestContextSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const RequestContextSnapshot*);

// One page of captured text. `selection_locator` is left out when none (document reads). Closed.
struct RequestContextReadResult {
  RequestContextSnapshot context;  // as first captured, also for a continuation job
  RequestContextPart part = RequestContextPart::Document;
  std::uint64_t offset = 0;
  std::string text;
  std::string chunk_sha256;
  std::optional<std::uint64_t> next_offset;  // none when this page ends the text
  bool complete = false;
  std::optional<CapturedSelectionLocator> selection_locator;
  bool operator==(const RequestContextReadResult&) const = default;
};
const core::json::RecordSpec& describe(const RequestContextReadResult*);

}  // namespace quillet::application_api_types
