// Images that arrive inside text as data URIs, and the images held inside drawings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::documents {

struct DataUri {
  std::string bytes;
  std::string extension;   // from the media type: png, jpg, gif, webp, avif, svg or bmp
  std::string media_type;  // as written in the URI
};

// Decodes "data:<type>[;params];base64,<payload>". Checks in this order: a comma ("Invalid embedded image"),
// "data:" before it ("Invalid image URI"), ";base64" ending it ("Embedded images must be base64 encoded"), a known
// image type ("Unsupported embedded image: <type>"), then canonical padded base64 (the decoder's message).
core::Result<DataUri> decode_data_uri(std::string_view uri);

// The file extension of an image media type, compared without ASCII case; "Unsupported embedded image: <type>".
core::Result<std::string> image_extension_for(std::string_view media_type);

// The asset references that a drawing's image entries use ("dataURL" values beginning "qlt-asset:"), in the order
// of the keys of its "files" object; empty when the text is not JSON or has no "files" object. Never fails.
std::vector<std::string> drawing_asset_references(std::string_view drawing);

// Stores each data-URI image of the drawing file at `path` as an asset of its own and points its entry at it.
// Returns the SHA-256 of the rewritten file, or none when nothing was converted (the file is left as it was).
core::Result<std::optional<std::string>> convert_drawing_images(const std::filesystem::path& path);

}  // namespace quillet::documents
