// app.context and screen.read_document: what an application window shows now, asked of the front end that shows
// it. Each call picks one live application view (view_bridge/application_view.h), confirms it with a fresh get,
// sends its own view request, confirms the view again, and accepts the answer only when it names that view and
// fits the request. Nothing is stored; the front end's answer is dropped on every failure.
//
// Thread use: any thread; a call blocks during its round trips (each bounded by `timeout`) and holds no lock
// across one. The client gate is passed twice: once before the view is chosen (released at once) and once after
// the last round trip of the request itself, held until the call returns. Every failure carries an ApiError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/screen/screen_contracts.h"
#include "automation_access/request_context.h"
#include "core/error.h"
#include "view_bridge/view_registry.h"

namespace quillet::core {
class Connection;
}

namespace quillet::application_api::screen {

// The largest page of visible Markdown, in bytes: the most a request may ask for and the most a page may hold.
inline constexpr std::uint64_t kMaxVisiblePageBytes = 262144;
// The longest saved title that app.context returns, in bytes.
inline constexpr std::size_t kSavedTitleBytes = 512;

// --- screen.read_document ---

// INVALID_ARGUMENT "Versioned UTF-8 pages require an observed document scope/revision and the shared chunk range"
// when a given view or document scope id is not a UUID, the length is 0 or above kMaxVisiblePageBytes, or a
// length or an offset above 0 comes without both the document scope and the expected revision.
core::Result<void> check_screen_document_request(const application_api_types::ScreenDocumentRequest& request);

// The action sent to the chosen view: {"kind": "read_document", "request": {scope_id, expected_revision},
// "document": {view_id, document_scope_id, expected_revision, offset, length}}, absent values null.
std::string read_document_action(const application_api_types::ViewSummary& chosen,
                                 const application_api_types::ScreenDocumentRequest& request);

// Whether `page` answers `request` sent to `chosen`: the chosen scope and view, the requested offset, at most the
// requested length (kMaxVisiblePageBytes when none), an end that neither overflows nor passes `total_bytes`,
// `next_offset` exactly when the page ends early and then equal to its end, an empty page only at the end, and
// the requested document scope and revision when the request names them.
bool visible_page_fits_request(const application_api_types::ScreenDocumentRequest& request,
                               const application_api_types::ViewSummary& chosen,
                               const application_api_types::VisibleMarkdownPage& page);

// Serves screen.read_document for the caller `context.client_id`: the page as a JSON object.
core::Result<nlohmann::json> handle_screen_read_document(const automation_access::ApiRequestContext& context,
                                                         nlohmann::json arguments,
                                                         view_bridge::Clock::duration timeout =
                                                             view_bridge::kFrontEndDeadline);

// --- app.context ---

// The action sent to the chosen view: {"kind": "read_context", "request": {scope_id, expected_revision},
// "document_scope_id": the requested one or null}.
std::string read_context_action(const application_api_types::ViewSummary& chosen,
                                const std::optional<std::string>& document_scope_id);

// True when `document_scope_id` is not a UUID, or differs from the requested one when one is given.
bool context_document_scope_mismatch(const std::optional<std::string>& requested,
                                     std::string_view document_scope_id);

// Whether `snapshot` came from `chosen`: it names the chosen scope and view, carries no saved metadata, and its
// document, when there is one, passes context_document_scope_mismatch.
bool context_identity_matches(const application_api_types::AppContextSnapshot& snapshot,
                              const application_api_types::ViewSummary& chosen,
                              const std::optional<std::string>& requested_document_scope_id);

// The saved metadata of the memo `memo_id` read on `c`: its id, document revision, title cut to at most
// kSavedTitleBytes at a character boundary, and the groups asked for (repeats change nothing). A memo without a
// row or without a document revision, and any read failure, is a plain failure.
core::Result<application_api_types::ContextSavedMetadata> saved_context_metadata_on(
    core::Connection& c, std::string_view memo_id,
    const std::vector<application_api_types::ContextMetadataGroup>& groups);
// The same read through the storage gate.
core::Result<application_api_types::ContextSavedMetadata> read_saved_context_metadata(
    std::string_view memo_id, const std::vector<application_api_types::ContextMetadataGroup>& groups);

// Serves app.context for the caller `context.client_id`: the snapshot as a JSON object. When no application
// view can be chosen at all, the answer is the "unavailable" snapshot, asked of nobody.
core::Result<nlohmann::json> handle_app_context(const automation_access::ApiRequestContext& context,
                                                nlohmann::json arguments,
                                                view_bridge::Clock::duration timeout = view_bridge::kFrontEndDeadline);

}  // namespace quillet::application_api::screen
