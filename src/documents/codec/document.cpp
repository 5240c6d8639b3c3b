#include "documents/codec/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/files.h"
#include "core/json/codec.h"
#include "core/text.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

constexpr std::string_view kMarker = "\n\n<!-- qlt-document\n";
constexpr std::string_view kTrailer = "\n-->\n";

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

namespace {

core::Result<Document> parse_document_object(std::string_view text) {
  auto decoded = core::json::decode_text<Document>(text);
  if (!decoded) return core::fail(std::move(decoded.error().message));
  return std::move(*decoded);
}

}  // namespace

core::Result<void> validate_document(const Document& document) {
  if (document.format != 1) return core::fail("Unsupported document format; update the app before importing");
  if (!is_safe_document_id(document.id)) return core::fail("Invalid document identity");
  const std::string& k = document.kind;
  const bool markdown_kind = k == "note" || k == "run";
  if (!markdown_kind && k != "label" && k != "folder") return core::fail("Unknown document kind");
  if (!document.metadata.is_object()) return core::fail("Invalid document metadata");
  if (!markdown_kind && !document.body.empty()) return core::fail("Unexpected Markdown body");
  return {};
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
  if (document.kind != "note" && document.kind != "run") return core::fail("Unexpected Markdown envelope");
  document.body = std::string(bytes.substr(0, marker));
  QUILLET_TRY(validate_document(document));
  return document;
}

core::Result<std::string> read_document_file(const std::filesystem::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return core::fail("Invalid document file");
  const int raw = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (raw < 0) return core::fail(core::Error::os(errno));
  const core::UniqueFd fd(raw);
  if (::fstat(fd.get(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return core::fail("Invalid document file");
  return core::read_to_end(fd.get());
}

}  // namespace quillet::documents
