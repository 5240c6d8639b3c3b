#include "documents/projection/embedded.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/members.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/text.h"
#include "core/sqlite.h"
#include "documents/assets/assets.h"
#include "documents/store/files.h"
#include "markdown/markdown.h"
#include "memo_files/source_references.h"

namespace quillet::documents {

namespace {

constexpr std::string_view kAssetScheme = "qlt-asset:";

// The media type (before any parameter) and the base64 payload of "data:<type>[;params];base64,<payload>", with
// the checks both decoders share: a comma, "data:" before it, ";base64" ending it.
struct DataUriParts {
  std::string_view media_type;
  std::string_view payload;
};

core::Result<DataUriParts> split_data_uri(std::string_view uri) {
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return core::fail("Invalid embedded image");
  const std::string_view header = uri.substr(0, comma);
  if (!header.starts_with("data:")) return core::fail("Invalid image URI");
  if (!header.ends_with(";base64")) return core::fail("Embedded images must be base64 encoded");
  const std::string_view type_and_parameters = header.substr(5);
  return DataUriParts{type_and_parameters.substr(0, type_and_parameters.find(';')), uri.substr(comma + 1)};
}

// True when the first word of a code block's info string is "excalidraw" in any ASCII letter case.
bool is_drawing_info(std::string_view info) {
  constexpr std::string_view kWord = "excalidraw";
  if (info.size() < kWord.size() || !core::equals_ignore_ascii_case(info.substr(0, kWord.size()), kWord)) return false;
  const std::string_view rest = info.substr(kWord.size());
  return rest.empty() || core::trim_start(rest).size() != rest.size();
}

struct Replacement {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
};

}  // namespace

std::vector<InlineMedia> inline_drawing_blocks(std::string_view markdown) {
  std::vector<InlineMedia> out;
  const markdown::Document doc = markdown::parse(markdown);
  bool in_drawing = false;
  // The stretch being gathered: consecutive content lines with nothing left out between them.
  std::size_t stretch_start = 0;
  std::size_t stretch_end = 0;
  bool have_stretch = false;
  auto flush = [&] {
    if (!have_stretch) return;
    have_stretch = false;
    const std::string_view stretch = markdown.substr(stretch_start, stretch_end - stretch_start);
    const std::string_view trimmed = core::trim(stretch);
    if (trimmed.empty()) return;
    const std::size_t start = stretch_start + static_cast<std::size_t>(trimmed.data() - stretch.data());
    out.push_back({start, start + trimmed.size(), std::string(trimmed)});
  };
  for (const markdown::Event& e : doc.events) {
    if (e.element == markdown::Element::code_block &&
        (e.type == markdown::EventType::start || e.type == markdown::EventType::end)) {
      flush();
      const markdown::CodeBlock& block = doc.code_block(e);
      in_drawing = e.type == markdown::EventType::start && block.fenced && is_drawing_info(block.info);
      continue;
    }
    if (!in_drawing || e.type != markdown::EventType::text) continue;
    // A line joins the stretch when it starts where the stretch ends and the stretch's last line ended in a bare LF.
    const bool joins = have_stretch && e.range.start == stretch_end && markdown[stretch_end - 1] == '\n' &&
                       (stretch_end < 2 || markdown[stretch_end - 2] != '\r');
    if (!joins) {
      flush();
      stretch_start = e.range.start;
      have_stretch = true;
    }
    stretch_end = e.range.end;
  }
  flush();
  return out;
}

std::vector<InlineMedia> embedded_image_links(std::string_view markdown) {
  std::vector<InlineMedia> out;
  for (const memo_files::SourceReference& reference : memo_files::collect_source_references(markdown)) {
    if (!reference.image) continue;
    const std::string_view text = markdown.substr(reference.start, reference.end - reference.start);
    if (text.size() < 11 || !text.starts_with("data:image/")) continue;
    out.push_back({reference.start, reference.end, std::string(text)});
  }
  return out;
}

core::Result<std::string> store_embedded_image_file(core::Connection& db, std::string_view memo_id,
                                                    std::string_view bytes, std::string_view extension,
                                                    std::string_view media_type) {
  const std::string id = core::sha256_hex(core::concat({memo_id, ":", core::sha256_hex(bytes)}));
  const std::string file_name = core::concat({"embedded-", id, ".", extension});
  const std::filesystem::path path = memo_files_root() / file_name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
    QUILLET_TRY(core::write_file_atomically(path, bytes));
  }
  core::Statement insert = QUILLET_TRY(db.prepare(
      "INSERT INTO memo_files(id,memo_id,filename,original_name,mime_type,created_at) VALUES(?1,?2,?3,?4,?5,"
      "COALESCE((SELECT created_at FROM memos WHERE id=?2),'1970-01-01T00:00:00Z')) ON CONFLICT(id) DO NOTHING"));
  QUILLET_TRY(insert.bind_all(id, memo_id, file_name, core::concat({"embedded.", extension}), media_type));
  QUILLET_TRY(insert.step());
  return file_name;
}

core::Result<std::string> extract_embedded_media(core::Connection& db, std::string_view memo_id,
                                                 std::string_view text) {
  if (text.find("data:image/") == std::string_view::npos && text.find("excalidraw") == std::string_view::npos) {
    return std::string(text);
  }
  std::vector<Replacement> replacements;
  for (const InlineMedia& image : embedded_image_links(text)) {
    const DataUri decoded = QUILLET_TRY(decode_data_uri(image.text));
    std::string name =
        QUILLET_TRY(store_embedded_image_file(db, memo_id, decoded.bytes, decoded.extension, decoded.media_type));
    replacements.push_back({image.start, image.end, std::move(name)});
  }
  for (const InlineMedia& drawing : inline_drawing_blocks(text)) {
    if (!drawing.text.starts_with('{')) continue;
    auto parsed = core::json::parse(drawing.text);
    if (!parsed) return core::fail(parsed.error().text());
    const nlohmann::json& scene = *parsed;
    const std::string* type = core::json::find_string_member(scene, "type");
    const nlohmann::json* elements = core::json::find_member(scene, "elements");
    if (type == nullptr || *type != "excalidraw" || elements == nullptr || !elements->is_array()) {
      return core::fail("Invalid inline drawing");
    }
    std::string name = QUILLET_TRY(
        store_embedded_image_file(db, memo_id, drawing.text, "excalidraw", "application/vnd.excalidraw+json"));
    replacements.push_back({drawing.start, drawing.end, std::move(name)});
  }
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
  std::string out(text);
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    out.replace(it->start, it->end - it->start, it->text);
  }
  return out;
}

core::Result<std::string> image_extension_for(std::string_view media_type) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"image/png", "png"},   {"image/jpeg", "jpg"}, {"image/jpg", "jpg"},     {"image/gif", "gif"},
      {"image/webp", "webp"}, {"image/avif", "avif"}, {"image/svg+xml", "svg"}, {"image/bmp", "bmp"},
  };
  const std::string lowered = core::ascii_lowercase(media_type);
  for (const auto& [type, extension] : kTypes) {
    if (lowered == type) return std::string(extension);
  }
  return core::fail("Unsupported embedded image: " + std::string(media_type));
}

core::Result<DataUri> decode_data_uri(std::string_view uri) {
  const DataUriParts parts = QUILLET_TRY(split_data_uri(uri));
  DataUri out;
  out.media_type = std::string(parts.media_type);
  out.extension = QUILLET_TRY(image_extension_for(out.media_type));
  out.bytes = QUILLET_TRY(core::base64_decode(parts.payload));
  return out;
}

core::Result<EmbeddedImage> decode_embedded_image(std::string_view uri) {
  const DataUriParts parts = QUILLET_TRY(split_data_uri(uri));
  EmbeddedImage out;
  out.media_type = std::string(parts.media_type);
  out.bytes = QUILLET_TRY(core::base64_decode(parts.payload));
  return out;
}

std::vector<std::string> drawing_asset_references(std::string_view drawing) {
  std::vector<std::string> out;
  auto parsed = core::json::parse(drawing);
  if (!parsed) return out;
  const nlohmann::json* files = core::json::find_member(*parsed, "files");
  if (files == nullptr || !files->is_object()) return out;
  for (const auto& [key, image] : files->items()) {
    const std::string* url = core::json::find_string_member(image, "dataURL");
    if (url != nullptr && url->starts_with(kAssetScheme)) out.push_back(url->substr(kAssetScheme.size()));
  }
  return out;
}

core::Result<std::optional<std::string>> convert_drawing_images(const std::filesystem::path& path) {
  const std::string text = QUILLET_TRY(read_asset_file(path));
  if (!core::is_valid_utf8(text)) return core::fail("invalid UTF-8 sequence");
  auto parsed = core::json::parse(text);
  if (!parsed) return std::nullopt;
  nlohmann::json& drawing = *parsed;
  const std::string* type = core::json::find_string_member(drawing, "type");
  if (type == nullptr || *type != "excalidraw") return std::nullopt;
  const auto files = drawing.find("files");
  if (files == drawing.end() || !files->is_object() || files->empty()) return std::nullopt;

  bool converted = false;
  for (auto& [key, image] : files->items()) {
    const std::string* uri = core::json::find_string_member(image, "dataURL");
    if (uri == nullptr || !uri->starts_with("data:image/")) continue;
    const DataUri decoded = QUILLET_TRY(decode_data_uri(*uri));
    image["mimeType"] = decoded.media_type;
    const std::string reference = QUILLET_TRY(store_asset_bytes(decoded.bytes, decoded.extension));
    image["dataURL"] = std::string(kAssetScheme) + reference;
    converted = true;
  }
  if (!converted) return std::nullopt;
  const std::string rewritten = core::json::write_compact(drawing);
  QUILLET_TRY(core::write_file_atomically(path, rewritten));
  return core::sha256_hex(rewritten);
}

core::Result<std::optional<std::string>> expand_drawing_images(std::string_view text) {
  auto parsed = core::json::parse(text);
  if (!parsed) return std::nullopt;
  nlohmann::json& drawing = *parsed;
  const auto files = drawing.is_object() ? drawing.find("files") : drawing.end();
  if (files == drawing.end() || !files->is_object()) return std::nullopt;
  bool expanded = false;
  for (auto& [key, image] : files->items()) {
    const std::string* url = core::json::find_string_member(image, "dataURL");
    if (url == nullptr || !url->starts_with(kAssetScheme)) continue;
    const std::string reference = url->substr(kAssetScheme.size());
    const std::filesystem::path path = QUILLET_TRY(resolve_asset_path(reference));
    QUILLET_TRY(verify_asset_integrity(reference, path));
    const std::string bytes = QUILLET_TRY(read_asset_file(path));
    const std::string* type = core::json::find_string_member(image, "mimeType");
    if (type == nullptr) return core::fail("Missing drawing image type");
    image["dataURL"] = "data:" + *type + ";base64," + core::base64_encode(bytes);
    expanded = true;
  }
  if (!expanded) return std::nullopt;
  return core::json::write_compact(drawing);
}

}  // namespace quillet::documents
