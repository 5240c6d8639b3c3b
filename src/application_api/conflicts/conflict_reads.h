// The three read operations on one variant of a loaded conflict review: conflicts.read (the body or the metadata
// in UTF-8 chunks), conflicts.attachments (the variant's attachments in pages) and conflicts.read_attachment (one
// attachment's bytes in chunks), with their argument decoders and result records.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/conflicts/conflicts.h"
#include "core/api_error.h"
#include "core/error.h"
#include "core/json/codec.h"
#include "documents/conflicts/loaded_conflict.h"
#include "documents/review/conflict_review.h"

namespace quillet::application_api {

// The default number of attachments on a page, the largest page, and the largest attachment chunk.
inline constexpr std::uint64_t kConflictAttachmentPageSize = 50;
inline constexpr std::uint64_t kConflictMaxPageSize = 200;
inline constexpr std::uint64_t kConflictBinaryChunkBytes = 262144;

using application_api_types::ConflictAssetReadResult;
using application_api_types::ConflictAttachmentPage;
using application_api_types::ConflictText;

// Arguments that do not decode are INVALID_ARGUMENT "Arguments do not match the operation schema".
std::expected<application_api_types::ConflictAttachmentListRequest, core::ApiError>
decode_conflict_attachment_list_request(const nlohmann::json& arguments);
std::expected<application_api_types::ConflictAssetReadRequest, core::ApiError> decode_conflict_asset_read_request(
    const nlohmann::json& arguments);

nlohmann::json serialize_conflict_text(const ConflictText& text);
nlohmann::json serialize_conflict_attachment_page(const ConflictAttachmentPage& page);
nlohmann::json serialize_conflict_asset_read_result(const ConflictAssetReadResult& result);

// The chunk of a variant's body or metadata (its compact JSON). A revision other than the review's is the stale
// error, a variant not in it the unknown-variant error; the chunk's own refusals are those of read_text_chunk.
core::Result<ConflictText> read_conflict_text(const documents::LoadedConflict& conflict,
                                              const application_api_types::ConflictReadRequest& request);

// A page of the variant's attachments for `client_id`. A limit outside 1 to 200 is INVALID_ARGUMENT "Use the
// shared page size and continuation cursor"; the cursor's refusals are those of check_conflict_continuation.
core::Result<ConflictAttachmentPage> list_conflict_attachments(
    std::string_view client_id, const documents::LoadedConflict& conflict,
    const application_api_types::ConflictAttachmentListRequest& request);

// A chunk of one attachment's bytes. An id that names no attachment of the variant is the unknown-attachment
// error; a missing or damaged asset CAPABILITY_UNAVAILABLE (retryable) "The reviewed attachment is missing or
// failed integrity verification"; a length of 0 or above 262144 "Use the shared binary chunk size"; an offset past
// the size "Attachment offset exceeds its size". Reading failures come back as they are.
core::Result<ConflictAssetReadResult> read_conflict_attachment(
    const documents::LoadedConflict& conflict, const application_api_types::ConflictAssetReadRequest& request);

}  // namespace quillet::application_api
