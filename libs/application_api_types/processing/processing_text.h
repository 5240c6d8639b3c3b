// One retained text of a processing run and a ranged read of it: which text, its version, and one range of it.
// outputs.read_text and processing.read_text answer with the same read result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// Which retained text of a run: its captured input, its generated output or its original text.
enum class ProcessingTextPart { Input, Output, Original };
const core::json::UnitEnumSpec& describe(const ProcessingTextPart*);

// The descriptor of one retained text; a read of it names this revision, not the run's.
struct ProcessingTextSnapshot {
  std::string revision;
  std::uint64_t byte_count = 0;
  std::string sha256;
  bool operator==(const ProcessingTextSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingTextSnapshot*);

// One range of a retained text, read against the revision of the text's own descriptor. `complete` is true only
// when this one range holds the whole text.
struct ProcessingTextReadResult {
  std::string processing_id;  // the producing session, a capture session included
  ProcessingTextPart part = ProcessingTextPart::Input;
  ProcessingTextSnapshot snapshot;
  std::uint64_t offset = 0;
  std::string text;
  std::string chunk_sha256;
  std::optional<std::uint64_t> next_offset;  // none at the end of the text
  bool complete = false;
  bool operator==(const ProcessingTextReadResult&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingTextReadResult*);

}  // namespace quillet::application_api_types
