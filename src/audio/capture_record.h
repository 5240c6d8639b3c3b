// Capture records: the durable state of one microphone capture started through the application API, one
// compact JSON file "captures/{capture id}.json" in the document store.
//
// This module reads, writes and identifies records; it has no operation that starts or changes a capture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json/codec.h"
#include "settings/processing_config.h"

namespace quillet::audio {

// How a capture ended when it did not end normally: "failed" or "cancelled". A cancelled capture stays
// cancelled.
enum class CaptureFailure { Failed, Cancelled };
const core::json::UnitEnumSpec& describe(const CaptureFailure*);

// The seven fields, in the order of the file.
struct CaptureRecord {
  std::string capture_id;
  std::string session_id;
  std::string instance;  // the capture_instance_id() of the run that created it
  std::optional<CaptureFailure> failure;
  std::optional<settings::ProcessingConfig> configuration;
  std::optional<std::string> configuration_revision;
  bool stop_requested = false;

  bool operator==(const CaptureRecord&) const = default;
};
const core::json::RecordSpec& describe(const CaptureRecord*);

// "captures/{capture id}.json", the id as given.
std::string capture_record_path(std::string_view capture_id);

// Reads the record of `capture_id` from the document store root `store_dir` (the form without it uses the
// application's document store). Failures: ApiError INVALID_ARGUMENT "Invalid capture ID" when the id is not
// a UUID (no file is opened); NOT_FOUND "This capture is unavailable" when the file cannot be opened (also a
// symbolic link); IO_ERROR "Invalid capture record" for anything but a regular file; IO_ERROR "Invalid capture
// identity" when the stored capture_id differs from the id as given or the stored session_id is not a UUID;
// the system error when the file's status cannot be read; the JSON reader's message for a malformed record.
core::Result<CaptureRecord> read_capture_record(std::string_view capture_id);
core::Result<CaptureRecord> read_capture_record(const std::filesystem::path& store_dir, std::string_view capture_id);

// Compact JSON with all seven keys in order, null for an absent value.
std::string serialize_capture_record(const CaptureRecord& record);

// The identity of this run of the application: a random UUID made on first use.
const std::string& capture_instance_id();

}  // namespace quillet::audio
