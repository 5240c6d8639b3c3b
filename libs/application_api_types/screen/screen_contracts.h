// The requests and results of the screen operations: app.context (its request; the answer is AppContextSnapshot),
// screen.read_document (UTF-8 byte pages of the Markdown a window shows) and screen.capture (a PNG of a window).
// The requests only carry their members; the handlers apply the paging and page rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/app_context/app_context.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/text_layer.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A group of saved memo metadata that app.context may add to its answer.
enum class ContextMetadataGroup { Labels, Folder };
const core::json::UnitEnumSpec& describe(const ContextMetadataGroup*);

// The arguments of app.context; an absent window or document selects the focused eligible one.
struct AppContextRequest {
  std::optional<std::string> view_id;
  std::optional<std::string> document_scope_id;
  std::vector<ContextMetadataGroup> metadata_groups;  // in the given order, repeats kept
  bool operator==(const AppContextRequest&) const = default;
};
const core::json::RecordSpec& describe(const AppContextRequest*);

// The arguments of screen.read_document.
struct ScreenDocumentRequest {
  std::optional<std::string> view_id;
  std::optional<std::string> document_scope_id;
  std::optional<std::string> expected_revision;  // the revision of an earlier page
  core::json::Size offset = 0;
  std::optional<core::json::Size> length;
  bool operator==(const ScreenDocumentRequest&) const = default;
};
const core::json::RecordSpec& describe(const ScreenDocumentRequest*);

// One page of the Markdown a window shows; `next_offset` is null on the last page.
struct VisibleMarkdownPage {
  ViewSummary scope;
  std::string document_scope_id;
  std::string revision;
  std::string content_digest;
  std::optional<std::string> memo_id;
  std::optional<TextLayer> text_layer;
  std::string title;
  VisibleDocumentSource source = VisibleDocumentSource::Working;
  bool dirty = false;
  bool read_only = false;
  std::optional<std::string> base_revision;
  std::string markdown;
  core::json::Size offset;
  core::json::Size total_bytes;
  std::optional<core::json::Size> next_offset;
  bool operator==(const VisibleMarkdownPage&) const = default;
};
const core::json::RecordSpec& describe(const VisibleMarkdownPage*);

// The arguments of screen.capture.
struct ScreenCaptureRequest {
  std::optional<std::string> view_id;
  bool operator==(const ScreenCaptureRequest&) const = default;
};
const core::json::RecordSpec& describe(const ScreenCaptureRequest*);

// The answer of screen.capture: the PNG is stored as an export artifact.
struct ScreenCaptureResult {
  ViewSummary scope;
  ExportSnapshot image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string captured_at;
  bool operator==(const ScreenCaptureResult&) const = default;
};
const core::json::RecordSpec& describe(const ScreenCaptureResult*);

}  // namespace quillet::application_api_types
