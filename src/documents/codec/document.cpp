#include "documents/codec/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/files.h"
#include "core/json/codec.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

constexpr std::string_view kMarker = "\n\n<!-- qlt-document\n";
constexpr std::string_view kTrailer = "\n-->\n";

bool is_markdown_kind(std::string_view kind) { return kind == "note" || kind == "run"; }

// Whether `value` nests no deeper than `limit` levels (a scalar has none, a container counts as one level).
// Walks without recursion and stops as soon as the limit is passed.
bool nesting_fits(const nlohmann::json& value, std::size_t limit) {
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > limit) return false;
    for (const nlohmann::json& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return true;
}

core::Error metadata_too_deep() { return core::Error("Document metadata is nested too deeply"); }

core::Result<Document> parse_document_object(std::string_view text) {
  auto decoded = core::json::decode_text<Document>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

}  // namespace

const core::json::RecordSpec& describe(const Document*) {
  static const auto spec = core::json::record<Document>("Document", core::json::closed)
                               .field<&Document::format>("format")
                               .field<&Document::kind>("kind")
                               .field<&Document::id>("id")
                               .field<&Document::metadata>("metadata")
                               .field<&Document::body>("body", core::json::defaulted)
                               .field<&Document::checksum>("checksum", core::json::defaulted)
                               .build();
  return spec;
}

bool is_valid_document_identity(std::string_view id) { return is_safe_document_id(id); }

core::Result<void> validate_document(const Document& document) {
  if (document.format != 1) return core::fail("Unsupported document format; update the app before importing");
  if (!is_valid_document_identity(document.id)) return core::fail("Invalid document identity");
  const std::string& k = document.kind;
  const bool markdown_kind = is_markdown_kind(k);
  if (!markdown_kind && k != "label" && k != "folder") return core::fail("Unknown document kind");
  if (!document.metadata.is_object()) return core::fail("Invalid document metadata");
  if (!markdown_kind && !document.body.empty()) return core::fail("Unexpected Markdown body");
  if (!nesting_fits(document.metadata, kMaxMetadataDepth)) return core::fail(metadata_too_deep());
  return {};
}

core::Result<std::string> encode_document(const Document& document, bool include_checksum) {
  const bool markdown = is_markdown_kind(document.kind);
  if (!markdown && !document.body.empty()) return core::fail("JSON document cannot have a Markdown body");
  if (!nesting_fits(document.metadata, kMaxMetadataDepth)) return core::fail(metadata_too_deep());

  nlohmann::json object = nlohmann::json::object();
  if (include_checksum) object["checksum"] = document.checksum;
  object["format"] = document.format;
  object["id"] = document.id;
  object["kind"] = document.kind;
  object["metadata"] = document.metadata;
  std::string json = core::json::write_document(object);

  std::string out;
  if (markdown) {
    core::replace_all(json, "<", "\\u003c");
    core::replace_all(json, ">", "\\u003e");
    out.reserve(document.body.size() + kMarker.size() + json.size() + kTrailer.size());
    out.append(document.body).append(kMarker).append(json).append(kTrailer);
  } else {
    out = std::move(json);
    out.push_back('\n');
  }
  if (!core::is_valid_utf8(out)) {
    return core::fail(core::Error("invalid UTF-8 sequence").wrap("Document is not UTF-8"));
  }
  return out;
}

core::Result<Document> decode_document(std::string_view bytes) {
  if (!core::is_valid_utf8(bytes))
    return core::fail(core::Error("invalid UTF-8 sequence").wrap("Document is not UTF-8"));
  const std::size_t marker = bytes.rfind(kMarker);
  if (marker == std::string_view::npos) {
    auto document = parse_document_object(bytes);
    if (!document) return core::fail(std::move(document).error().wrap("Not an application document"));
    QUILLET_TRY(validate_document(*document));
    return std::move(*document);
  }
  const std::string_view metadata = bytes.substr(marker + kMarker.size());
  if (metadata.size() < kTrailer.size() || !metadata.ends_with(kTrailer))
    return core::fail("Incomplete document metadata");
  Document document = QUILLET_TRY(parse_document_object(metadata.substr(0, metadata.size() - kTrailer.size())));
  if (!is_markdown_kind(document.kind)) return core::fail("Unexpected Markdown envelope");
  document.body = std::string(bytes.substr(0, marker));
  QUILLET_TRY(validate_document(document));
  return document;
}

core::Result<std::string> read_document_file(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return core::fail("Invalid document file");
  const int raw = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (raw < 0) return core::fail(core::Error::os(errno));
  const core::UniqueFd fd(raw);
  if (::fstat(fd.get(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return core::fail("Invalid document file");
  const auto too_large = [&] {
    return core::Error(core::concat({"Document file is too large (more than ", std::to_string(max_bytes),
                                     " bytes): ", path.string()}));
  };
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > max_bytes) return core::fail(too_large());
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  QUILLET_TRY(core::read_to_end(fd.get(), [&](std::string_view piece) -> core::Result<void> {
    if (piece.size() > max_bytes - bytes.size()) return core::fail(too_large());
    bytes.append(piece);
    return {};
  }));
  return bytes;
}

}  // namespace quillet::documents
