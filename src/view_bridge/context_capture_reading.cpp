#include "view_bridge/context_capture_reading.h"

#include <limits>

#include "core/api_error.h"
#include "core/crypto.h"

namespace quillet::view_bridge {

namespace types = application_api_types;
using core::ErrorCode;

namespace {

std::unexpected<core::Error> validation_failure(std::string message) {
  return core::api_failure(ErrorCode::ValidationFailed, std::move(message));
}

// Releases the capture when it goes out of scope.
class CaptureRelease {
 public:
  CaptureRelease(const std::function<void(std::string_view)>& release, std::string_view capture_id)
      : release_(release), capture_id_(capture_id) {}
  CaptureRelease(const CaptureRelease&) = delete;
  CaptureRelease& operator=(const CaptureRelease&) = delete;
  ~CaptureRelease() {
    if (release_) release_(capture_id_);
  }

 private:
  const std::function<void(std::string_view)>& release_;
  std::string_view capture_id_;
};

std::uint64_t summarised_bytes(const std::optional<types::CapturedTextSummary>& summary) {
  return summary ? summary->byte_count : 0;
}

bool locator_is_usable(const types::FrozenContextCapture& capture) {
  if (!capture.selection_locator) return true;
  const auto& locator = *capture.selection_locator;
  return capture.selection.has_value() && locator.prefix.size() <= kLocatorContextLimit &&
         locator.suffix.size() <= kLocatorContextLimit && locator.occurrence >= 1;
}

}  // namespace

bool page_answers_request(const types::ContextCapturePage& page, const ContextPageRequest& request,
                          const types::CapturedTextSummary& summary) {
  if (page.capture_id != request.capture_id || page.part != request.part || page.offset != request.offset) {
    return false;
  }
  if (page.text.size() > kContextPageLength || page.chunk_sha256 != core::sha256_hex(page.text)) return false;
  if (page.offset > std::numeric_limits<std::uint64_t>::max() - page.text.size()) return false;
  const std::uint64_t end = page.offset + page.text.size();
  if (end > summary.byte_count) return false;
  const bool ends_early = end < summary.byte_count;
  if (ends_early && end <= page.offset) return false;
  if (page.next_offset != (ends_early ? std::optional(end) : std::nullopt)) return false;
  return page.complete == (page.offset == 0 && end == summary.byte_count);
}

core::Result<std::string> read_captured_text(const ContextPageFetch& fetch, std::string_view capture_id,
                                             types::RequestContextPart part,
                                             const types::CapturedTextSummary& summary) {
  std::string text;
  ContextPageRequest request{std::string(capture_id), part, 0, kContextPageLength};
  while (true) {
    auto reply = fetch(request);
    if (!reply) return std::unexpected(std::move(reply).error());
    auto* answer = std::get_if<types::ContextCapturePageReply>(&*reply);
    if (answer == nullptr) return validation_failure("Invalid invocation text page");
    if (!page_answers_request(answer->page, request, summary)) {
      return validation_failure("Invalid invocation text range or checksum");
    }
    text += answer->page.text;
    if (!answer->page.next_offset) break;
    request.offset = *answer->page.next_offset;
  }
  if (text.size() != summary.byte_count || core::sha256_hex(text) != summary.sha256) {
    return validation_failure("Invocation source checksum changed");
  }
  return text;
}

core::Result<FrozenContext> use_frozen_capture(core::Result<types::ViewBridgeResult> reply, std::string_view capture_id,
                                               std::string_view view_id, const ContextPageFetch& fetch,
                                               const std::function<void(std::string_view)>& release) {
  if (!reply) return std::unexpected(std::move(reply).error());
  auto* answer = std::get_if<types::ContextCaptureReply>(&*reply);
  if (answer == nullptr) return validation_failure("Invalid invocation capture response");
  FrozenContext frozen{std::move(answer->capture), std::nullopt, std::nullopt};
  const auto& scope = frozen.capture.presentation.scope;
  if (frozen.capture.capture_id != capture_id || !scope || scope->view_id != view_id) {
    return validation_failure("Invocation capture identity changed");
  }
  CaptureRelease released(release, capture_id);

  const std::uint64_t document_bytes = summarised_bytes(frozen.capture.document);
  const std::uint64_t selection_bytes = summarised_bytes(frozen.capture.selection);
  if (document_bytes > kContextCaptureBudget || selection_bytes > kContextCaptureBudget - document_bytes) {
    return core::api_failure(ErrorCode::CapabilityUnavailable, "The invocation snapshot exceeds the capture budget",
                             true);
  }
  if (frozen.capture.document) {
    auto text = read_captured_text(fetch, capture_id, types::RequestContextPart::Document, *frozen.capture.document);
    if (!text) return std::unexpected(std::move(text).error());
    frozen.document = std::move(*text);
  }
  if (frozen.capture.selection) {
    auto text = read_captured_text(fetch, capture_id, types::RequestContextPart::Selection, *frozen.capture.selection);
    if (!text) return std::unexpected(std::move(text).error());
    frozen.selection = std::move(*text);
  }
  if (!locator_is_usable(frozen.capture)) {
    return validation_failure("Invalid captured selection locator");
  }
  return frozen;
}

}  // namespace quillet::view_bridge
