#include "documents/embedded.h"

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/members.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/text.h"
#include "documents/assets.h"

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

}  // namespace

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
  const std::string text = QUILLET_TRY(core::read_regular_file(path));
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
    const std::string bytes = QUILLET_TRY(core::read_regular_file(path));
    const std::string* type = core::json::find_string_member(image, "mimeType");
    if (type == nullptr) return core::fail("Missing drawing image type");
    image["dataURL"] = "data:" + *type + ";base64," + core::base64_encode(bytes);
    expanded = true;
  }
  if (!expanded) return std::nullopt;
  return core::json::write_compact(drawing);
}

}  // namespace quillet::documents
