// The per-memo processing choices that options, capture and processing requests carry, and the style presets.
#pragma once

#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The post-processing style presets.
enum class ProcessingStyle { FixTranscript, Professional, Conversational, Concise };
const core::json::UnitEnumSpec& describe(const ProcessingStyle*);

// A stored style choice: read as any text (the handlers that store options refuse unknown styles), published as
// one of the ProcessingStyle presets.
struct ProcessingStyleName {
  std::string value;
  bool operator==(const ProcessingStyleName&) const = default;
};

// Per-document processing choices. Closed. The decoder checks no value: any style and language text is taken.
struct ProcessingOptions {
  bool use_style = false;
  bool use_translate = false;
  bool use_subtitles = false;
  bool all_disabled = false;
  ProcessingStyleName style;         // kept while use_style is false
  std::string target_language;       // empty: no target while translation is off
  std::optional<std::string> source_language;  // none: automatic detection
  bool operator==(const ProcessingOptions&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingOptions*);

}  // namespace quillet::application_api_types

namespace quillet::core::json {

template <>
struct Codec<application_api_types::ProcessingStyleName> {
  using Name = application_api_types::ProcessingStyleName;
  static bool decode(Decoder& d, Name& out) { return detail::decode_string(d, out.value); }
  static void to_value(const Name& v, Json& out) { detail::to_value_string(v.value, out); }
  static void write(const Name& v, TextWriter& w) { detail::write_string(w, v.value); }
  static void schema(SchemaContext& ctx, Json& out) { Codec<application_api_types::ProcessingStyle>::schema(ctx, out); }
};

}  // namespace quillet::core::json
