// What the retained-draft operations build from the drafts of one memo: summaries, the listing order, the
// listing revision, the query digest, the continuation cursor with its checks, and the page cut.
//
// No state survives between two pages: the listing is rebuilt on every call and the cursor carries what the
// next call needs. Any change of the set of (recovery id, revision) pairs invalidates the cursors issued before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/recovery/recovery.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api {

// One retained draft as the draft reader parsed it.
struct ParsedRetainedDraft {
  std::string memo_id;
  std::string recovery_id;
  std::string conflict_id;
  std::string revision;
  std::string baseline_revision;
  std::string text_layer;  // "source" or "processed"
  std::string title;
  std::string updated_at;
  std::string body;  // Markdown bytes
};

// Copies the draft's texts; `text_layer` is "source" only for exactly "source", else "processed";
// `body_bytes` is the body's length in bytes and `content_digest` its sha256_hex.
application_api_types::RetainedDraftSnapshot retained_draft_snapshot(const ParsedRetainedDraft& draft);

// Stable sort into listing order: `updated_at` descending, then `recovery_id` ascending, both compared byte by
// byte.
void sort_retained_drafts(std::vector<application_api_types::RetainedDraftSnapshot>& drafts);

// sha256_hex of the compact JSON array of [recovery_id, revision] pairs in listing order ("[]" for none).
std::string retained_drafts_revision(const std::vector<application_api_types::RetainedDraftSnapshot>& drafts);

// sha256_hex of the compact JSON array [client_id, memo_id]: binds a continuation to one memo and one client.
std::string retained_drafts_query_digest(std::string_view client_id, std::string_view memo_id);

// The continuation of a listing.
struct Cursor {
  std::string query;     // the query digest
  std::string revision;  // the listing revision when the cursor was issued
  std::uint64_t after = 0;  // drafts delivered before this continuation
  bool operator==(const Cursor&) const = default;
};
// Closed record: all three fields required, nothing else.
const core::json::RecordSpec& describe(const Cursor*);

// {"query":...,"revision":...,"after":N}, compact, in this order.
std::string cursor_to_json(const Cursor& cursor);
// Strict: the three fields once each (or an array of the three in order), nothing but white space after the
// value, `after` a non-negative integer.
core::json::Decoded<Cursor> cursor_from_json(std::string_view bytes);

// The drafts from `start`, at most `size` of them (none when `start` is at or past the end).
std::vector<application_api_types::RetainedDraftSnapshot> page_of_retained_drafts(
    const std::vector<application_api_types::RetainedDraftSnapshot>& drafts, std::size_t start, std::size_t size);

// One page of the memo's drafts for `client_id`. `limit` must lie between 1 and 200 (else INVALID_ARGUMENT
// "Use the shared page size and continuation cursor"). A cursor is checked in this order: it must decode
// (INVALID_ARGUMENT "Invalid retained-draft cursor"), name this memo and client (INVALID_ARGUMENT "Cursor
// belongs to another owner or client"), name the current listing revision (REVISION_CONFLICT "Retained drafts
// changed; restart pagination") and lie within the listing (INVALID_ARGUMENT "Invalid retained-draft
// continuation"). `next_cursor` is null when the page reaches the end.
std::expected<application_api_types::RecoveryPage, core::ApiError> retained_drafts_page(
    const std::vector<ParsedRetainedDraft>& drafts, std::string_view client_id, std::string_view memo_id,
    const std::optional<std::string>& cursor, std::uint64_t limit);

// The result object of recovery.read; `next_offset` is written as null when absent.
nlohmann::json recovery_text_to_json(application_api_types::RecoveryText text);

}  // namespace quillet::application_api
