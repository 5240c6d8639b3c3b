// Using a context capture that the front end froze for an agent run or a voice input: the capture reply is
// judged against the request, its two texts (document and selected text) are read back page by page and
// checked against the capture's size and digest summaries, and the frozen copy is released afterwards.
//
// The pages come from a function that asks the view for one page (the view request "read_context_capture"),
// so the reading is the same whatever carries the request. Thread use: the caller's thread, blocking as long as
// the page requests do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "application_api_types/views/view_bridge.h"
#include "core/error.h"

namespace quillet::view_bridge {

// The length every page request asks for, and the most text a page may hold.
inline constexpr std::uint64_t kContextPageLength = 131072;
// The most text, document and selection together, that a capture may hold.
inline constexpr std::uint64_t kContextCaptureBudget = 64ull * 1024 * 1024;
// The most context a selection locator may give on either side of the selection.
inline constexpr std::size_t kLocatorContextLimit = 512;

struct ContextPageRequest {
  std::string capture_id;
  application_api_types::RequestContextPart part = application_api_types::RequestContextPart::Document;
  std::uint64_t offset = 0;
  std::uint64_t length = kContextPageLength;
};

// Asks the view for one page; an "Err" the view answers with comes back as the failure.
using ContextPageFetch =
    std::function<core::Result<application_api_types::ViewBridgeResult>(const ContextPageRequest& request)>;

// Whether `page` answers `request` for a text summarised by `summary`: same capture, part and offset; at most a
// page length of text whose lower-case hexadecimal SHA-256 is `chunk_sha256`; an end (offset plus text length)
// that does not overflow and lies at or before the text's end, beyond the offset unless it is the text's end;
// `next_offset` exactly when the page ends early, equal to its end; `complete` exactly when the page spans the
// whole text.
bool page_answers_request(const application_api_types::ContextCapturePage& page, const ContextPageRequest& request,
                          const application_api_types::CapturedTextSummary& summary);

// One frozen text, read from offset 0 following each page's `next_offset`. Fails with what the fetch fails
// with; VALIDATION_FAILED "Invalid invocation text page" for a reply of another kind, "Invalid invocation text
// range or checksum" for a page that does not answer its request, "Invocation source checksum changed" when the
// assembled text differs from the summary in size or digest.
core::Result<std::string> read_captured_text(const ContextPageFetch& fetch, std::string_view capture_id,
                                             application_api_types::RequestContextPart part,
                                             const application_api_types::CapturedTextSummary& summary);

struct FrozenContext {
  application_api_types::FrozenContextCapture capture;
  std::optional<std::string> document;   // read when the capture summarises a document
  std::optional<std::string> selection;  // read when the capture summarises a selection
};

// The capture `reply` to the freezing request for `capture_id` in the view `view_id`, with its texts. In this
// order it fails with: the reply's failure unchanged; VALIDATION_FAILED "Invalid invocation capture response"
// for a reply of another kind; VALIDATION_FAILED "Invocation capture identity changed" when the capture has
// another id or its presentation no longer names the view; CAPABILITY_UNAVAILABLE (retryable) "The invocation
// snapshot exceeds the capture budget" when the two summaries together exceed the budget (before any page is
// read); the reading failures of read_captured_text, document first; VALIDATION_FAILED "Invalid captured
// selection locator" for a locator without a captured selection, with more than 512 bytes of prefix or suffix
// or with occurrence 0. Once the identity holds, `release(capture_id)` runs before the call returns, whatever
// the outcome, so that the front end never keeps a frozen copy nobody reads.
core::Result<FrozenContext> use_frozen_capture(core::Result<application_api_types::ViewBridgeResult> reply,
                                               std::string_view capture_id, std::string_view view_id,
                                               const ContextPageFetch& fetch,
                                               const std::function<void(std::string_view capture_id)>& release);

}  // namespace quillet::view_bridge
