#include "documents/review/conflict_review.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/assets/assets.h"
#include "documents/conflicts/loaded_conflict.h"

namespace quillet::documents {



namespace {

bool text_boundary(std::string_view text, std::uint64_t pos) {
  if (pos == 0 || pos == text.size()) return true;
  if (pos > text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[pos]);
  return byte < 0x80 || byte > 0xBF;
}

// The payload of a continuation cursor, written and read in this member order.
struct ConflictCursor {
  std::string query;
  std::string revision;
  std::uint64_t after = 0;
};

const core::json::RecordSpec& describe(const ConflictCursor*) {
  static const auto spec = core::json::record<ConflictCursor>("ConflictCursor", core::json::closed)
                               .field<&ConflictCursor::query>("query")
                               .field<&ConflictCursor::revision>("revision")
                               .field<&ConflictCursor::after>("after")
                               .build();
  return spec;
}

}  // namespace

std::expected<TextChunk, core::ApiError> read_text_chunk(std::string_view text, std::uint64_t offset,
                                                         std::optional<std::uint64_t> length) {
  const std::uint64_t n = length.value_or(kConflictTextChunkBytes);
  if (n == 0 || n > kConflictTextChunkBytes) {
    return std::unexpected(invalid_argument_error("Use the shared text chunk size and next_offset"));
  }
  if (offset > text.size() || !text_boundary(text, offset)) {
    return std::unexpected(invalid_argument_error("Offset must be a UTF-8 byte boundary"));
  }
  // offset <= size and n <= 262144, so the sum cannot overflow.
  std::uint64_t end = std::min<std::uint64_t>(offset + n, text.size());
  while (end > 0 && end < text.size() && !text_boundary(text, end)) --end;
  if (end > offset || end == text.size()) {
    TextChunk chunk{std::string(text.substr(offset, end - offset)), std::nullopt};
    if (end < text.size()) chunk.next_offset = end;
    return chunk;
  }
  return std::unexpected(invalid_argument_error("The chunk cannot contain the next UTF-8 character"));
}

std::string_view image_mime_type_for_extension(std::string_view extension) {
  const std::string lower = core::ascii_lowercase(extension);
  if (lower == "png") return "image/png";
  if (lower == "jpg" || lower == "jpeg") return "image/jpeg";
  if (lower == "gif") return "image/gif";
  if (lower == "bmp") return "image/bmp";
  if (lower == "svg") return "image/svg+xml";
  if (lower == "webp") return "image/webp";
  return "application/octet-stream";
}

std::vector<ConflictAttachmentSource> conflict_attachment_sources(const nlohmann::json& metadata) {
  std::vector<ConflictAttachmentSource> sources;
  if (!metadata.is_object()) return sources;
  auto files = metadata.find("files");
  if (files != metadata.end() && files->is_array()) {
    std::set<std::string, std::less<>> dependencies_taken;
    for (const nlohmann::json& element : *files) {
      const std::string* original = core::json::find_string_member(element, "original_name");
      const std::string* filename = core::json::find_string_member(element, "filename");
      const std::string* mime = core::json::find_string_member(element, "mime_type");
      const std::string* asset = core::json::find_string_member(element, "asset");
      std::string name = original ? *original : filename ? *filename : std::string("Attachment");
      sources.push_back(ConflictAttachmentSource{
          name, asset ? std::optional<std::string>(*asset) : std::nullopt,
          mime ? *mime : std::string("application/octet-stream")});
      if (!element.is_object()) continue;
      auto deps = element.find("dependencies");
      if (deps == element.end() || !deps->is_array()) continue;
      for (const nlohmann::json& dep : *deps) {
        if (!dep.is_string()) continue;
        const auto& reference = dep.get_ref<const std::string&>();
        if (!dependencies_taken.insert(reference).second) continue;
        const auto dot = reference.rfind('.');
        const std::string_view extension =
            dot == std::string::npos ? std::string_view(reference) : std::string_view(reference).substr(dot + 1);
        sources.push_back(ConflictAttachmentSource{core::concat({name, " \u2014 drawing image"}), reference,
                                                   std::string(image_mime_type_for_extension(extension))});
      }
    }
  }
  if (const std::string* audio = core::json::find_string_member(metadata, "audio")) {
    sources.push_back(ConflictAttachmentSource{"Audio recording", *audio, "application/octet-stream"});
  }
  return sources;
}

std::string conflict_attachment_id(std::string_view variant_id, std::uint64_t index,
                                   const std::optional<std::string>& asset, std::string_view name) {
  core::json::TextWriter w;
  w.begin_array();
  w.string(variant_id);
  w.number(index);
  if (asset) w.string(*asset);
  else w.null();
  w.string(name);
  w.end_array();
  return core::sha256_hex(w.text());
}

ConflictAttachment conflict_attachment_record(std::string_view variant_id, std::uint64_t index,
                                              const ConflictAttachmentSource& source) {
  ConflictAttachment record;
  record.attachment_id = conflict_attachment_id(variant_id, index, source.asset, source.name);
  record.name = source.name;
  record.mime_type = source.mime_type;
  if (source.asset) {
    auto path = resolve_asset_path(*source.asset);
    if (path && verify_asset_integrity(*source.asset, *path)) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(*path, ec);
      if (!ec) {
        record.available = true;
        record.byte_count = size;
      }
    }
  }
  if (record.available) {
    std::string_view reference = *source.asset;
    if (reference.starts_with("assets/")) {
      std::string_view rest = reference.substr(7);
      const auto dot = rest.find('.');
      if (dot != std::string_view::npos) record.sha256 = std::string(rest.substr(0, dot));
    }
  }
  return record;
}

std::vector<ConflictAttachment> collect_conflict_attachment_page(const std::vector<ConflictAttachmentSource>& sources,
                                                                 std::string_view variant_id, std::uint64_t after,
                                                                 std::uint64_t limit) {
  std::vector<ConflictAttachment> page;
  for (std::uint64_t i = after; i < sources.size() && i - after < limit; ++i) {
    page.push_back(conflict_attachment_record(variant_id, i, sources[i]));
  }
  return page;
}

std::optional<std::pair<std::size_t, const ConflictAttachmentSource*>> find_conflict_attachment(
    const std::vector<ConflictAttachmentSource>& sources, std::string_view variant_id, std::string_view attachment_id) {
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (conflict_attachment_id(variant_id, i, sources[i].asset, sources[i].name) == attachment_id) {
      return std::pair{i, &sources[i]};
    }
  }
  return std::nullopt;
}

nlohmann::json serialize_conflict_attachment(const ConflictAttachment& attachment) {
  return core::json::to_value(attachment);
}

std::expected<ConflictContinuation, core::ApiError> check_conflict_continuation(
    std::string_view client_id, const nlohmann::json& query, std::string_view revision,
    const std::optional<std::string>& cursor, std::uint64_t total) {
  ConflictContinuation start;
  start.query_digest = core::sha256_hex(core::json::write_compact(nlohmann::json::array({std::string(client_id), query})));
  if (!cursor) return start;
  auto bytes = core::base64url_decode(*cursor);
  if (!bytes) return std::unexpected(invalid_argument_error("Invalid conflict continuation"));
  auto payload = core::json::decode_text<ConflictCursor>(*bytes);
  if (!payload) return std::unexpected(invalid_argument_error("Invalid conflict continuation"));
  if (payload->query != start.query_digest) {
    return std::unexpected(invalid_argument_error("Continuation belongs to another query or client"));
  }
  if (payload->revision != revision) return std::unexpected(stale_conflict_review_error());
  if (payload->after > total) return std::unexpected(invalid_argument_error("Invalid conflict continuation"));
  start.after = payload->after;
  return start;
}

std::optional<std::string> encode_conflict_continuation(std::string_view query_digest, std::string_view revision,
                                                        std::uint64_t next, std::uint64_t total) {
  if (next >= total) return std::nullopt;
  const ConflictCursor payload{std::string(query_digest), std::string(revision), next};
  return core::base64url_encode(core::json::to_text(payload));
}

core::ApiError invalid_argument_error(std::string message) {
  return core::ApiError::make(core::ErrorCode::InvalidArgument, std::move(message), false);
}

core::ApiError unknown_conflict_attachment_error(std::string_view conflict_id, std::string_view revision,
                                                 std::string_view variant_id,
                                                 const std::vector<ConflictAttachmentSource>& sources) {
  nlohmann::json candidates = nlohmann::json::array();
  for (std::size_t i = 0; i < sources.size() && candidates.size() < kConflictAttachmentCandidates; ++i) {
    candidates.push_back({
        {"attachment_id", conflict_attachment_id(variant_id, i, sources[i].asset, sources[i].name)},
        {"name_preview", std::string(core::cut_chars(sources[i].name, kConflictNamePreviewChars))},
    });
  }
  nlohmann::json details = nlohmann::json::object();
  details["reason"] = "attachment_variant_mismatch";
  details["conflict_id"] = std::string(conflict_id);
  details["revision"] = std::string(revision);
  details["variant_id"] = std::string(variant_id);
  details["has_more"] = sources.size() > candidates.size();
  details["attachments"] = std::move(candidates);
  details["repair_guidance"] =
      "Use an attachment_id belonging to this exact conflict_id and variant_id, with this revision. These are "
      "metadata candidates, not verified file contents. Use conflicts.attachments for the complete names/list; do "
      "not reuse an attachment ID from another variant.";
  details["repair_operations"] = nlohmann::json::array({"conflicts.attachments", "conflicts.read_attachment"});
  details["list_request"] = {
      {"conflict_id", std::string(conflict_id)},
      {"expected_revision", std::string(revision)},
      {"variant_id", std::string(variant_id)},
      {"limit", kConflictAttachmentCandidates},
  };
  return core::ApiError::make(core::ErrorCode::InvalidArgument, "Attachment does not belong to the reviewed variant",
                              false, std::move(details));
}

}  // namespace quillet::documents
