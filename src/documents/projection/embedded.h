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

// An image carried in a data URI: the media type as written (before any parameter) and the decoded bytes.
struct EmbeddedImage {
  std::string media_type;
  std::string bytes;
};

// Decodes "data:<type>[;params];base64,<payload>" whatever the media type. Checks in this order: a comma ("Invalid
// embedded image"), "data:" before it ("Invalid image URI"), ";base64" ending it ("Embedded images must be base64
// encoded"), then canonical padded base64 (the decoder's message).
core::Result<EmbeddedImage> decode_embedded_image(std::string_view uri);

// The file extension of an image media type, compared without ASCII case; "Unsupported embedded image: <type>".
core::Result<std::string> image_extension_for(std::string_view media_type);

// The asset references that a drawing's image entries use ("dataURL" values beginning "qlt-asset:"), in the order
// of the keys of its "files" object; empty when the text is not JSON or has no "files" object. Never fails.
std::vector<std::string> drawing_asset_references(std::string_view drawing);

// Stores each data-URI image of the drawing file at `path` as an asset of its own and points its entry at it.
// Returns the SHA-256 of the rewritten file, or none when nothing was converted (the file is left as it was).
core::Result<std::optional<std::string>> convert_drawing_images(const std::filesystem::path& path);

// The drawing `text` with every image entry that points into the asset library ("dataURL" beginning "qlt-asset:")
// given its image back as "data:" + its "mimeType" + ";base64," + the asset's bytes in padded base64, so the
// drawing stands alone outside the library; rewritten as compact JSON with sorted member names. None when
// the text is not JSON, has no "files" object or uses no library image (the text stays as it is). Each asset is
// checked against its digest first. Fails with the asset reference and integrity errors, the file system's error
// for a missing asset, or "Missing drawing image type".
core::Result<std::optional<std::string>> expand_drawing_images(std::string_view text);

}  // namespace quillet::documents
