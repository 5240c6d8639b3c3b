// What the web front end answers when the back end freezes the application context of an agent run or voice
// input: the frozen capture with the size and digest of its document and selected texts, and the pages in
// which those texts are then read back.
#pragma once

#include <optional>
#include <string>

#include "application_api_types/app_context/app_context.h"
#include "application_api_types/request_context/captured_context.h"
#include "application_api_types/request_context/request_context_read.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct FrozenContextCapture {
  std::string capture_id;   // the id the freezing request named
  std::string captured_at;  // the front end's text, passed on unread
  AppContextSnapshot presentation;
  std::optional<CapturedTextSummary> document;   // none when no document was captured
  std::optional<CapturedTextSummary> selection;  // none when nothing was selected
  std::optional<CapturedSelectionLocator> selection_locator;
  bool operator==(const FrozenContextCapture&) const = default;
};
const core::json::RecordSpec& describe(const FrozenContextCapture*);

// One slice of one frozen text, starting at byte `offset`.
struct ContextCapturePage {
  std::string capture_id;
  RequestContextPart part = RequestContextPart::Document;
  std::uint64_t offset = 0;
  std::string text;
  std::string chunk_sha256;                  // lower-case hexadecimal SHA-256 of `text`
  std::optional<std::uint64_t> next_offset;  // none on the last page
  bool complete = false;                     // the page holds the whole text
  bool operator==(const ContextCapturePage&) const = default;
};
const core::json::RecordSpec& describe(const ContextCapturePage*);

}  // namespace quillet::application_api_types
