#include "application_api/conflicts/conflict_reads.h"

#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "application_api/conflicts/local_conflicts.h"
#include "core/api_args.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "documents/assets/assets.h"
#include "documents/comparison/related_data.h"

namespace quillet::application_api {

using application_api_types::ConflictAssetReadRequest;
using application_api_types::ConflictAttachmentListRequest;
using application_api_types::ConflictContentPart;
using application_api_types::ConflictReadRequest;
using documents::LoadedConflict;

std::expected<ConflictAttachmentListRequest, core::ApiError> decode_conflict_attachment_list_request(
    const nlohmann::json& arguments) {
  return core::decode_arguments<ConflictAttachmentListRequest>(arguments);
}

std::expected<ConflictAssetReadRequest, core::ApiError> decode_conflict_asset_read_request(
    const nlohmann::json& arguments) {
  return core::decode_arguments<ConflictAssetReadRequest>(arguments);
}

nlohmann::json serialize_conflict_text(const ConflictText& text) { return core::json::to_value(text); }
nlohmann::json serialize_conflict_attachment_page(const ConflictAttachmentPage& page) {
  return core::json::to_value(page);
}
nlohmann::json serialize_conflict_asset_read_result(const ConflictAssetReadResult& result) {
  return core::json::to_value(result);
}

namespace {

std::unexpected<core::Error> refuse_read(core::ApiError e) { return std::unexpected(core::into_error(std::move(e))); }

// The variant named by a request, after the review's revision was checked.
core::Result<ConflictVariantRef> reviewed_variant(const LoadedConflict& conflict, std::string_view expected_revision,
                                                  std::string_view variant_id) {
  if (expected_revision != conflict.snapshot.revision) {
    return refuse_read(documents::stale_conflict_review_error());
  }
  auto variant = find_conflict_variant(conflict, variant_id);
  if (!variant) return refuse_read(std::move(variant).error());
  return *variant;
}

}  // namespace

core::Result<ConflictText> read_conflict_text(const LoadedConflict& conflict, const ConflictReadRequest& request) {
  const ConflictVariantRef variant =
      QUILLET_TRY(reviewed_variant(conflict, request.expected_revision, request.variant_id));
  std::string whole;
  if (request.part == ConflictContentPart::Markdown) {
    whole = variant.content->body;
  } else {
    whole = QUILLET_TRY(documents::write_compact_bounded(variant.content->metadata, core::json::kMaxDepth));
  }
  const std::uint64_t offset = request.offset.value;
  const std::optional<std::uint64_t> length =
      request.length ? std::optional<std::uint64_t>(request.length->value) : std::nullopt;
  auto chunk = documents::read_text_chunk(whole, offset, length);
  if (!chunk) return refuse_read(std::move(chunk).error());
  ConflictText text;
  text.conflict_id = conflict.snapshot.conflict_id;
  text.revision = conflict.snapshot.revision;
  text.variant_id = variant.variant->variant_id;
  text.version = variant.variant->version;
  text.part = request.part;
  text.text = std::move(chunk->text);
  text.content_digest = core::sha256_hex(whole);
  text.offset = offset;
  text.total_bytes = whole.size();
  text.next_offset = chunk->next_offset;
  return text;
}

core::Result<ConflictAttachmentPage> list_conflict_attachments(std::string_view client_id,
                                                               const LoadedConflict& conflict,
                                                               const ConflictAttachmentListRequest& request) {
  if (request.limit.value == 0 || request.limit.value > kConflictMaxPageSize) {
    return refuse_read(documents::invalid_argument_error("Use the shared page size and continuation cursor"));
  }
  const ConflictVariantRef variant =
      QUILLET_TRY(reviewed_variant(conflict, request.expected_revision, request.variant_id));
  const auto sources = documents::conflict_attachment_sources(variant.content->metadata);
  const nlohmann::json query = nlohmann::json::array({"conflicts.attachments", request.conflict_id, request.variant_id});
  auto start = documents::check_conflict_continuation(client_id, query, conflict.snapshot.revision, request.cursor,
                                                      sources.size());
  if (!start) return refuse_read(std::move(start).error());
  ConflictAttachmentPage page;
  page.conflict_id = conflict.snapshot.conflict_id;
  page.revision = conflict.snapshot.revision;
  page.variant_id = variant.variant->variant_id;
  page.items = documents::collect_conflict_attachment_page(sources, page.variant_id, start->after, request.limit.value);
  page.next_cursor = documents::encode_conflict_continuation(start->query_digest, page.revision,
                                                             start->after + page.items.size(), sources.size());
  return page;
}

core::Result<ConflictAssetReadResult> read_conflict_attachment(const LoadedConflict& conflict,
                                                               const ConflictAssetReadRequest& request) {
  const ConflictVariantRef variant =
      QUILLET_TRY(reviewed_variant(conflict, request.expected_revision, request.variant_id));
  const auto sources = documents::conflict_attachment_sources(variant.content->metadata);
  auto found = documents::find_conflict_attachment(sources, request.variant_id, request.attachment_id);
  if (!found) {
    return refuse_read(documents::unknown_conflict_attachment_error(
        conflict.snapshot.conflict_id, conflict.snapshot.revision, request.variant_id, sources));
  }
  ConflictAssetReadResult result;
  result.attachment = documents::conflict_attachment_record(request.variant_id, found->first, *found->second);
  if (!result.attachment.available || !result.attachment.byte_count) {
    return core::api_failure(core::ErrorCode::CapabilityUnavailable,
                             "The reviewed attachment is missing or failed integrity verification", true);
  }
  const std::uint64_t length = request.length ? request.length->value : kConflictBinaryChunkBytes;
  if (length == 0 || length > kConflictBinaryChunkBytes) {
    return refuse_read(documents::invalid_argument_error("Use the shared binary chunk size"));
  }
  const std::uint64_t size = *result.attachment.byte_count;
  if (request.offset.value > size) {
    return refuse_read(documents::invalid_argument_error("Attachment offset exceeds its size"));
  }
  const std::uint64_t count = std::min(length, size - request.offset.value);
  const auto path = QUILLET_TRY(documents::resolve_asset_path(*found->second->asset));
  const core::UniqueFd file = QUILLET_TRY(core::open_nofollow_regular(path));
  if (::lseek(file.get(), static_cast<off_t>(request.offset.value), SEEK_SET) < 0) {
    return core::fail(core::Error::os(errno, path.string()));
  }
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const std::size_t n = QUILLET_TRY(core::read_some(file.get(), bytes.data() + got, count - got));
    if (n == 0) return core::fail("The reviewed attachment changed");
    got += n;
  }

  result.conflict_id = conflict.snapshot.conflict_id;
  result.revision = conflict.snapshot.revision;
  result.variant_id = request.variant_id;
  result.offset = request.offset.value;
  result.byte_count = count;
  result.data_base64 = core::base64_encode(bytes);
  result.chunk_sha256 = core::sha256_hex(bytes);
  result.eof = request.offset.value + count == size;
  return result;
}

}  // namespace quillet::application_api
