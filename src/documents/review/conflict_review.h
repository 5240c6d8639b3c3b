// The content that the conflict read operations share: text cut into chunks at UTF-8 boundaries, the
// attachments that a variant's metadata names with their stable ids and availability, the continuation cursor
// that binds a page to its query, its client and the review's revision, and the errors that tell a caller how
// to repair a read.
//
// Every refusal is an ApiError; no outside input stops the program. Nothing here keeps state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/conflicts/conflicts.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::documents {

// The default and the largest length of a text chunk, in bytes.
inline constexpr std::uint64_t kConflictTextChunkBytes = 262144;
// How many candidates the unknown-attachment error lists, and the limit of its list request.
inline constexpr std::size_t kConflictAttachmentCandidates = 8;
// The characters of a candidate's name that the unknown-attachment error shows.
inline constexpr std::size_t kConflictNamePreviewChars = 48;

struct TextChunk {
  std::string text;
  std::optional<std::uint64_t> next_offset;  // absent when the chunk reaches the end of the text
};

// The chunk of `text` that starts at byte `offset` and holds at most `length` bytes (262144 when absent), its end
// moved back to a character boundary. Refusals (INVALID_ARGUMENT, not retryable): a length of 0 or above 262144
// "Use the shared text chunk size and next_offset"; an offset past the end or inside a character "Offset must be
// a UTF-8 byte boundary"; a length smaller than the character at `offset` "The chunk cannot contain the next
// UTF-8 character". An offset equal to the text's length gives an empty chunk without a next offset.
std::expected<TextChunk, core::ApiError> read_text_chunk(std::string_view text, std::uint64_t offset,
                                                         std::optional<std::uint64_t> length);

// One attachment that a variant's metadata names. The order of the sources fixes each one's index and id.
struct ConflictAttachmentSource {
  std::string name;
  std::optional<std::string> asset;  // the reference exactly as the metadata holds it
  std::string mime_type;
  bool operator==(const ConflictAttachmentSource&) const = default;
};

// The sources of a variant's metadata: each "files" element (named by "original_name", else "filename", else
// "Attachment"), after each the drawing images of its "dependencies" not taken before, then "audio" as
// "Audio recording". Metadata of another shape yields fewer or no sources.
std::vector<ConflictAttachmentSource> conflict_attachment_sources(const nlohmann::json& metadata);

// "image/png", "image/jpeg", "image/gif", "image/bmp", "image/svg+xml" or "image/webp" for those extensions in any
// ASCII letter case, "application/octet-stream" for every other text.
std::string_view image_mime_type_for_extension(std::string_view extension);

// sha256_hex of the compact JSON array [variant_id, index, asset or null, name].
std::string conflict_attachment_id(std::string_view variant_id, std::uint64_t index,
                                   const std::optional<std::string>& asset, std::string_view name);

// The record the API returns for one attachment.
using application_api_types::ConflictAttachment;

// The record of the source at `index`. Its asset is available when it resolves inside the library, is a regular
// file whose bytes match the reference, and its size can be read; a failure of any of these only marks it
// unavailable.
ConflictAttachment conflict_attachment_record(std::string_view variant_id, std::uint64_t index,
                                              const ConflictAttachmentSource& source);

// The records of the sources at positions after .. after + limit - 1 (fewer at the end, none past it).
std::vector<ConflictAttachment> collect_conflict_attachment_page(const std::vector<ConflictAttachmentSource>& sources,
                                                                 std::string_view variant_id, std::uint64_t after,
                                                                 std::uint64_t limit);

// The first source whose id equals `attachment_id` exactly, with its position.
std::optional<std::pair<std::size_t, const ConflictAttachmentSource*>> find_conflict_attachment(
    const std::vector<ConflictAttachmentSource>& sources, std::string_view variant_id, std::string_view attachment_id);

// The record as its JSON object (keys in ascending byte order).
nlohmann::json serialize_conflict_attachment(const ConflictAttachment& attachment);

// Where a page starts and the digest that binds its cursor to the query and the client.
struct ConflictContinuation {
  std::uint64_t after = 0;
  std::string query_digest;  // sha256_hex of the compact JSON [client_id, query]
};

// Checks the cursor of a request, in this order: no cursor starts at 0; one that is not base64url without padding
// of {"query","revision","after"} (any key order, or the array of the three values) is "Invalid conflict
// continuation"; one of another query or client "Continuation belongs to another query or client"; one of
// another revision the stale-review error; one past `total` "Invalid conflict continuation". An empty cursor
// text is a cursor.
std::expected<ConflictContinuation, core::ApiError> check_conflict_continuation(
    std::string_view client_id, const nlohmann::json& query, std::string_view revision,
    const std::optional<std::string>& cursor, std::uint64_t total);

// The cursor of the page that starts at `next`: base64url without padding of {"query","revision","after"} in that
// order; none when `next` is not below `total`.
std::optional<std::string> encode_conflict_continuation(std::string_view query_digest, std::string_view revision,
                                                        std::uint64_t next, std::uint64_t total);

// INVALID_ARGUMENT with `message`, not retryable, no details.
core::ApiError invalid_argument_error(std::string message);

// INVALID_ARGUMENT "Attachment does not belong to the reviewed variant", with up to 8 candidates of the variant
// (id and the first 48 characters of the name), whether it has more, and the list request that names them.
core::ApiError unknown_conflict_attachment_error(std::string_view conflict_id, std::string_view revision,
                                                 std::string_view variant_id,
                                                 const std::vector<ConflictAttachmentSource>& sources);

}  // namespace quillet::documents
