#include "application_api/screen/screen_reads.h"
#include "application_api/screen/screen_registration.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "application_api/api_entry.h"
#include "application_api/arguments.h"
#include "application_api/dispatcher.h"
#include "application_api/failure_conversion.h"
#include "application_api/reads/memo_snapshots.h"
#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"
#include "core/uuid.h"
#include "db/db.h"
#include "documents/memo_loading.h"
#include "memos/groups/group_tree_store.h"
#include "view_bridge/application_view.h"
#include "view_bridge/view_requests.h"

namespace quillet::application_api::screen {

namespace types = application_api_types;
using core::ErrorCode;
using nlohmann::json;

namespace {

std::unexpected<core::Error> fail_with(core::ApiError error) {
  return std::unexpected(core::into_error(std::move(error)));
}

bool absent_or_uuid(const std::optional<std::string>& text) {
  return !text || core::Uuid::parse_lenient(*text).has_value();
}

void write_optional_string(core::json::TextWriter& w, const std::optional<std::string>& value) {
  if (value) {
    w.string(*value);
  } else {
    w.null();
  }
}

// {"kind": kind, "request": {"scope_id", "expected_revision"}, ...: the chosen scope at its registered revision;
// the caller adds its own members and closes the object.
void begin_scope_action(core::json::TextWriter& w, std::string_view kind, const types::ViewSummary& chosen) {
  w.begin_object();
  w.key("kind");
  w.string(kind);
  w.key("request");
  w.begin_object();
  w.key("scope_id");
  w.string(chosen.scope_id);
  w.key("expected_revision");
  w.string(chosen.revision);
  w.end_object();
}

// Passes the client gate and lets go of it at once.
core::Result<void> pass_client_gate(std::string_view client_id) {
  auto hold = authorize_api_client(client_id);
  if (!hold) return std::unexpected(std::move(hold).error());
  return {};
}

// The chosen view, confirmed before the request, then the front end's answer to `action`, with the view
// confirmed again after it.
core::Result<types::ViewBridgeResult> ask_chosen_view(const types::ViewSummary& chosen, std::string_view action,
                                                      view_bridge::Clock::duration timeout) {
  QUILLET_TRY(view_bridge::check_view_still_eligible(chosen, timeout));
  auto answer = QUILLET_TRY(view_bridge::send_view_request(chosen.scope_id, action, timeout));
  QUILLET_TRY(view_bridge::check_view_still_eligible(chosen, timeout));
  return answer;
}

}  // namespace

// --- screen.read_document ---

core::Result<void> check_screen_document_request(const types::ScreenDocumentRequest& request) {
  const bool length_in_range =
      !request.length || (request.length->value >= 1 && request.length->value <= kMaxVisiblePageBytes);
  const bool versioned = request.length.has_value() || request.offset.value > 0;
  const bool observed = request.document_scope_id.has_value() && request.expected_revision.has_value();
  if (!absent_or_uuid(request.view_id) || !absent_or_uuid(request.document_scope_id) || !length_in_range ||
      (versioned && !observed)) {
    return core::api_failure(
        ErrorCode::InvalidArgument,
        "Versioned UTF-8 pages require an observed document scope/revision and the shared chunk range");
  }
  return {};
}

std::string read_document_action(const types::ViewSummary& chosen, const types::ScreenDocumentRequest& request) {
  core::json::TextWriter w;
  begin_scope_action(w, "read_document", chosen);
  w.key("document");
  w.begin_object();
  w.key("view_id");
  write_optional_string(w, request.view_id);
  w.key("document_scope_id");
  write_optional_string(w, request.document_scope_id);
  w.key("expected_revision");
  write_optional_string(w, request.expected_revision);
  w.key("offset");
  w.number(request.offset.value);
  w.key("length");
  if (request.length) {
    w.number(request.length->value);
  } else {
    w.null();
  }
  w.end_object();
  w.end_object();
  return w.take();
}

bool visible_page_fits_request(const types::ScreenDocumentRequest& request, const types::ViewSummary& chosen,
                               const types::VisibleMarkdownPage& page) {
  if (page.scope.scope_id != chosen.scope_id || page.scope.view_id != chosen.view_id) return false;
  const std::uint64_t offset = page.offset.value;
  if (offset != request.offset.value) return false;
  const std::uint64_t size = page.markdown.size();
  if (size > (request.length ? request.length->value : kMaxVisiblePageBytes)) return false;
  if (offset > std::numeric_limits<std::uint64_t>::max() - size) return false;
  const std::uint64_t end = offset + size;
  if (end > page.total_bytes.value) return false;
  if (end == page.total_bytes.value) {
    if (page.next_offset) return false;
  } else if (size == 0 || !page.next_offset || page.next_offset->value != end) {
    // An empty page before the end would send a reader that follows next_offset round in circles.
    return false;
  }
  if (request.document_scope_id && page.document_scope_id != *request.document_scope_id) return false;
  if (request.expected_revision && page.revision != *request.expected_revision) return false;
  return true;
}

core::Result<json> handle_screen_read_document(const automation_access::ApiRequestContext& context, json arguments,
                                               view_bridge::Clock::duration timeout) {
  auto request = parse_operation_arguments<types::ScreenDocumentRequest>(std::move(arguments));
  if (!request) return fail_with(std::move(request).error());
  QUILLET_TRY(check_screen_document_request(*request));
  QUILLET_TRY(pass_client_gate(context.client_id));

  const types::ViewSummary chosen = QUILLET_TRY(view_bridge::choose_eligible_view(request->view_id));
  auto answer = QUILLET_TRY(ask_chosen_view(chosen, read_document_action(chosen, *request), timeout));
  auto hold = QUILLET_TRY(authorize_api_client(context.client_id));

  auto* document = std::get_if<types::DocumentReply>(&answer);
  if (document == nullptr) {
    return core::api_failure(ErrorCode::ValidationFailed, "Invalid visible document response");
  }
  if (!visible_page_fits_request(*request, chosen, document->document)) {
    return core::api_failure(ErrorCode::ValidationFailed, "Invalid visible document page");
  }
  return core::json::to_value(document->document);
}

// --- app.context ---

std::string read_context_action(const types::ViewSummary& chosen, const std::optional<std::string>& document_scope_id) {
  core::json::TextWriter w;
  begin_scope_action(w, "read_context", chosen);
  w.key("document_scope_id");
  write_optional_string(w, document_scope_id);
  w.end_object();
  return w.take();
}

bool context_document_scope_mismatch(const std::optional<std::string>& requested, std::string_view document_scope_id) {
  return !core::Uuid::parse_lenient(document_scope_id) || (requested && *requested != document_scope_id);
}

bool context_identity_matches(const types::AppContextSnapshot& snapshot, const types::ViewSummary& chosen,
                              const std::optional<std::string>& requested_document_scope_id) {
  if (!snapshot.scope || snapshot.scope->scope_id != chosen.scope_id || snapshot.scope->view_id != chosen.view_id) {
    return false;
  }
  if (snapshot.saved_metadata) return false;
  return !snapshot.document ||
         !context_document_scope_mismatch(requested_document_scope_id, snapshot.document->document_scope_id);
}

namespace {

bool asks_for(const std::vector<types::ContextMetadataGroup>& groups, types::ContextMetadataGroup group) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

}  // namespace

core::Result<types::ContextSavedMetadata> saved_context_metadata_on(
    core::Connection& c, std::string_view memo_id, const std::vector<types::ContextMetadataGroup>& groups) {
  auto record = QUILLET_TRY(documents::load_memo_with_revision(c, memo_id, true));
  if (!record) return core::fail("The visible memo has no saved row");
  if (!record->document_revision) return core::fail("Memo projection missing");
  const bool wants_folder = asks_for(groups, types::ContextMetadataGroup::Folder);
  const memos::GroupMap folders = wants_folder ? QUILLET_TRY(memos::load_memo_groups(c)) : memos::GroupMap{};
  types::MemoSnapshot memo = reads::memo_snapshot_of(*record, folders);

  const std::string_view title = memo.title;
  const std::size_t kept = core::floor_char_boundary(title, kSavedTitleBytes);
  types::ContextSavedMetadata metadata;
  metadata.memo_id = std::move(memo.memo_id);
  metadata.revision = std::move(memo.revision);
  metadata.title = std::string(title.substr(0, kept));
  metadata.title_total_bytes = title.size();
  metadata.title_truncated = kept < title.size();
  if (asks_for(groups, types::ContextMetadataGroup::Labels)) {
    metadata.labels = types::ContextLabels{.tag_ids = std::move(memo.tag_ids),
                                           .category_ids = std::move(memo.category_ids)};
  }
  if (wants_folder) {
    metadata.folder = types::ContextFolder{.parent_folder_id = std::move(memo.parent_folder_id),
                                           .draft_destination_folder_id = std::move(memo.draft_destination_folder_id)};
  }
  return metadata;
}

core::Result<types::ContextSavedMetadata> read_saved_context_metadata(
    std::string_view memo_id, const std::vector<types::ContextMetadataGroup>& groups) {
  return db::with_storage([&](core::Connection& c) { return saved_context_metadata_on(c, memo_id, groups); });
}

core::Result<json> handle_app_context(const automation_access::ApiRequestContext& context, json arguments,
                                      view_bridge::Clock::duration timeout) {
  auto request = parse_operation_arguments<types::AppContextRequest>(std::move(arguments));
  if (!request) return fail_with(std::move(request).error());
  if (!absent_or_uuid(request->view_id) || !absent_or_uuid(request->document_scope_id)) {
    return core::api_failure(ErrorCode::InvalidArgument, "Use observed live context identities");
  }
  QUILLET_TRY(pass_client_gate(context.client_id));

  auto chosen = view_bridge::choose_eligible_view(request->view_id);
  if (!chosen) {
    const core::ApiError* error = core::find_api_error(chosen.error());
    // No application view at all is an answer here: nothing is shown that could be described.
    if (error != nullptr && error->code == ErrorCode::NotFound) {
      return core::json::to_value(types::AppContextSnapshot{});
    }
    return std::unexpected(std::move(chosen).error());
  }
  auto answer =
      QUILLET_TRY(ask_chosen_view(*chosen, read_context_action(*chosen, request->document_scope_id), timeout));
  auto hold = QUILLET_TRY(authorize_api_client(context.client_id));

  auto* reply = std::get_if<types::ContextReply>(&answer);
  if (reply == nullptr) return core::api_failure(ErrorCode::ValidationFailed, "Invalid application context response");
  types::AppContextSnapshot& snapshot = reply->context;
  if (!context_identity_matches(snapshot, *chosen, request->document_scope_id)) {
    return core::api_failure(ErrorCode::ValidationFailed, "Invalid application context identity");
  }
  if (snapshot.document && snapshot.document->memo_id && !request->metadata_groups.empty()) {
    auto metadata = read_saved_context_metadata(*snapshot.document->memo_id, request->metadata_groups);
    if (!metadata) return api_failure_from_error(std::move(metadata).error());
    snapshot.saved_metadata = std::move(*metadata);
  }
  QUILLET_TRY(view_bridge::check_view_still_eligible(*chosen, timeout));
  return core::json::to_value(snapshot);
}

void register_screen_handlers() {
  set_api_handler(ApiRoute::AppContext, [](const ApiRequestContext& context, std::string_view, json arguments) {
    return handle_app_context(context, std::move(arguments));
  });
  set_api_handler(ApiRoute::ScreenReadDocument,
                  [](const ApiRequestContext& context, std::string_view, json arguments) {
                    return handle_screen_read_document(context, std::move(arguments));
                  });
}

}  // namespace quillet::application_api::screen
