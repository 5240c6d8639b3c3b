// The contracts of the Excalidraw drawing operations (read a scene in pages, save it, export it or one of its
// images) and the catalogue builder of the domain. The three records here are closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/attachments/attachment_contracts.h"
#include "application_api_types/operation_descriptor.h"
#include "application_api_types/shared/shared_records.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One page of a drawing's scene text: the stored scene as compact JSON with every image's data URL replaced by a
// "memo-image:<file-id>" handle, from `offset` to a UTF-8 boundary. Byte count and digest are of the whole text.
struct DrawingScenePage {
  AttachmentSnapshot attachment;
  std::string text;
  core::json::Size offset;
  core::json::Size byte_count;
  std::string content_digest;  // SHA-256, lower-case hexadecimal
  std::optional<core::json::Size> next_offset;  // none on the last page
  bool operator==(const DrawingScenePage&) const = default;
};
const core::json::RecordSpec& describe(const DrawingScenePage*);

// No drawing creates a new scene; the scene text is passed on unparsed.
struct DrawingSaveRequest {
  MemoPrecondition owner;
  std::optional<AttachmentPrecondition> drawing;
  std::string scene;
  std::optional<TextLayer> append_to;  // where a new scene's fence goes; none: no fence
  std::string idempotency_key;
  bool operator==(const DrawingSaveRequest&) const = default;
};
const core::json::RecordSpec& describe(const DrawingSaveRequest*);

// A saved drawing: the write's receipt and the attachment that holds the scene.
struct DrawingSaveResult {
  MutationResult receipt;
  AttachmentSnapshot attachment;
  bool operator==(const DrawingSaveResult&) const = default;
};
const core::json::RecordSpec& describe(const DrawingSaveResult*);

// No image file id exports the whole scene.
struct DrawingExportRequest {
  std::string memo_id;
  std::string attachment_id;
  std::string expected_revision;
  std::optional<std::string> image_file_id;
  bool operator==(const DrawingExportRequest&) const = default;
};
const core::json::RecordSpec& describe(const DrawingExportRequest*);

// drawings.get, drawings.save and drawings.export, in this order.
std::vector<OperationDescriptor> build_drawing_operations();

}  // namespace quillet::application_api_types
