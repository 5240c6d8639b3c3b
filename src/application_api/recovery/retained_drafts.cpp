#include "application_api/recovery/retained_drafts.h"

#include <algorithm>
#include <utility>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"

namespace quillet::application_api {

namespace json = core::json;
using application_api_types::RecoveryPage;
using application_api_types::RecoveryText;
using application_api_types::RetainedDraftSnapshot;
using application_api_types::TextLayer;

RetainedDraftSnapshot retained_draft_snapshot(const ParsedRetainedDraft& draft) {
  RetainedDraftSnapshot s;
  s.memo_id = draft.memo_id;
  s.recovery_id = draft.recovery_id;
  s.conflict_id = draft.conflict_id;
  s.revision = draft.revision;
  s.baseline_revision = draft.baseline_revision;
  s.text_layer = draft.text_layer == "source" ? TextLayer::Source : TextLayer::Processed;
  s.title = draft.title;
  s.updated_at = draft.updated_at;
  s.body_bytes = draft.body.size();
  s.content_digest = core::sha256_hex(draft.body);
  return s;
}

void sort_retained_drafts(std::vector<RetainedDraftSnapshot>& drafts) {
  std::stable_sort(drafts.begin(), drafts.end(), [](const RetainedDraftSnapshot& a, const RetainedDraftSnapshot& b) {
    // std::string compares bytes as unsigned char, a prefix first.
    if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
    return a.recovery_id < b.recovery_id;
  });
}

std::string retained_drafts_revision(const std::vector<RetainedDraftSnapshot>& drafts) {
  json::TextWriter w;
  w.begin_array();
  for (const RetainedDraftSnapshot& d : drafts) {
    w.begin_array();
    w.string(d.recovery_id);
    w.string(d.revision);
    w.end_array();
  }
  w.end_array();
  return core::sha256_hex(w.text());
}

std::string retained_drafts_query_digest(std::string_view client_id, std::string_view memo_id) {
  json::TextWriter w;
  w.begin_array();
  w.string(client_id);
  w.string(memo_id);
  w.end_array();
  return core::sha256_hex(w.text());
}

const json::RecordSpec& describe(const Cursor*) {
  static const auto spec = json::record<Cursor>("Cursor", json::closed)
                               .field<&Cursor::query>("query")
                               .field<&Cursor::revision>("revision")
                               .field<&Cursor::after>("after")
                               .build();
  return spec;
}

std::string cursor_to_json(const Cursor& cursor) { return json::to_text(cursor); }

json::Decoded<Cursor> cursor_from_json(std::string_view bytes) { return json::decode_text<Cursor>(bytes); }

std::vector<RetainedDraftSnapshot> page_of_retained_drafts(const std::vector<RetainedDraftSnapshot>& drafts,
                                                           std::size_t start, std::size_t size) {
  if (start >= drafts.size()) return {};
  const std::size_t end = start + std::min(size, drafts.size() - start);
  return {drafts.begin() + static_cast<std::ptrdiff_t>(start), drafts.begin() + static_cast<std::ptrdiff_t>(end)};
}

namespace {

core::ApiError invalid_argument_error(std::string message) {
  return core::ApiError::make(core::ErrorCode::InvalidArgument, std::move(message), false);
}

}  // namespace

std::expected<RecoveryPage, core::ApiError> retained_drafts_page(const std::vector<ParsedRetainedDraft>& drafts,
                                                                 std::string_view client_id, std::string_view memo_id,
                                                                 const std::optional<std::string>& cursor,
                                                                 std::uint64_t limit) {
  if (limit < 1 || limit > 200)
    return std::unexpected(invalid_argument_error("Use the shared page size and continuation cursor"));

  std::vector<RetainedDraftSnapshot> listing;
  listing.reserve(drafts.size());
  for (const ParsedRetainedDraft& d : drafts) listing.push_back(retained_draft_snapshot(d));
  sort_retained_drafts(listing);
  const std::string revision = retained_drafts_revision(listing);
  const std::string query = retained_drafts_query_digest(client_id, memo_id);
  const std::uint64_t n = listing.size();

  std::uint64_t start = 0;
  if (cursor) {
    auto bytes = core::base64url_decode(*cursor);
    if (!bytes) return std::unexpected(invalid_argument_error("Invalid retained-draft cursor"));
    auto decoded = cursor_from_json(*bytes);
    if (!decoded) return std::unexpected(invalid_argument_error("Invalid retained-draft cursor"));
    if (decoded->query != query) return std::unexpected(invalid_argument_error("Cursor belongs to another owner or client"));
    if (decoded->revision != revision)
      return std::unexpected(core::ApiError::make(core::ErrorCode::RevisionConflict,
                                                  "Retained drafts changed; restart pagination", false));
    if (decoded->after > n) return std::unexpected(invalid_argument_error("Invalid retained-draft continuation"));
    start = decoded->after;
  }

  RecoveryPage page;
  page.items = page_of_retained_drafts(listing, static_cast<std::size_t>(start), static_cast<std::size_t>(limit));
  const std::uint64_t end = start + page.items.size();
  if (end < n) page.next_cursor = core::base64url_encode(cursor_to_json(Cursor{query, revision, end}));
  return page;
}

nlohmann::json recovery_text_to_json(RecoveryText text) { return json::to_value(text); }

}  // namespace quillet::application_api
