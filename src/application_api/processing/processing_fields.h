// Members that the processing operations put into their results: the processing choices captured for an
// execution (`processing`, also in queue task views, the capture status and native export views) and the
// uploaded input media of an execution (`input_media`); and the two status values of a stored pipeline record,
// `application` and `completion_status`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/codec.h"

namespace quillet::application_api {

// The processing choices captured for an execution.
struct ProcessingOptions {
  bool use_style = false;
  bool use_translate = false;
  bool use_subtitles = false;
  bool all_disabled = false;
  std::string style;
  std::string target_language;
  std::optional<std::string> source_language;  // written as null when there is none

  bool operator==(const ProcessingOptions&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingOptions*);

// The uploaded audio or video input of an execution.
struct ProcessingMediaSnapshot {
  std::string revision;
  std::string name;
  std::string mime_type;
  std::uint64_t byte_count = 0;
  std::string sha256;

  bool operator==(const ProcessingMediaSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const ProcessingMediaSnapshot*);

// What became of a pipeline's output: "pending", "applied", "retained_draft".
enum class PipelineApplication { Pending, Applied, RetainedDraft };
const core::json::UnitEnumSpec& describe(const PipelineApplication*);

// How a pipeline finished: "success", "warning", "error".
enum class PipelineCompletionStatus { Success, Warning, Error };
const core::json::UnitEnumSpec& describe(const PipelineCompletionStatus*);

// The options as a JSON object of their seven members (a missing source language as null).
nlohmann::json processing_options_to_json(const ProcessingOptions& options);

// Stores processing_options_to_json of `options` under "processing" in the object `result`.
void serialize_processing_field(nlohmann::json& result, const ProcessingOptions& options);

// Stores the media object, or null when the execution has no uploaded media, under "input_media" in the object
// `result`; the member is never left out.
void serialize_input_media_field(nlohmann::json& result, const std::optional<ProcessingMediaSnapshot>& media);

}  // namespace quillet::application_api
