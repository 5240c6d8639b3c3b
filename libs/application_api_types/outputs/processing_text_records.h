// The two processing records that a ranged read of a retained text names: which text of a session is read, and
// the version of that whole text.
#pragma once

#include <cstdint>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// A session's captured input, its generated output, or the original text the output was made from.
enum class ProcessingTextPart { Input, Output, Original };
const core::json::UnitEnumSpec& describe(const ProcessingTextPart*);

// The version of one retained text: its revision, its length in UTF-8 bytes and its SHA-256.
struct ProcessingTextSnapshot {
  std::string revision;
  std::uint64_t byte_count = 0;
  std::string sha256;
  bool operator==(const ProcessingTextSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingTextSnapshot*);

}  // namespace quillet::application_api_types
