// The request of `request_context.read`: byte ranges of the text a job captured when it was invoked. The read
// checks the job, the revision and the range; the request only carries them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// Which captured source is read: the document text or the selected text.
enum class RequestContextPart { Document, Selection };
const core::json::UnitEnumSpec& describe(const RequestContextPart*);

struct RequestContextReadRequest {
  std::string job_id;             // the capturing job, or a continuation that retains the same snapshot
  std::string expected_revision;  // the revision of the observed snapshot
  RequestContextPart part = RequestContextPart::Document;
  std::uint64_t offset = 0;                // UTF-8 byte offset in the captured text
  std::optional<core::json::Size> length;  // none: the read's default page
  bool operator==(const RequestContextReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const RequestContextReadRequest*);

}  // namespace quillet::application_api_types
