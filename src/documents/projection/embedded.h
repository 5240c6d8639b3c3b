// Media that arrive inside text: images as data URIs (in memo Markdown and inside drawings) and drawings written
// as "excalidraw" code blocks in memo Markdown; how they are found, decoded and turned into attachment files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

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
// Returns the SHA-256 of the rewritten file, or none when nothing was converted (the file is left as it was). The
// drawing is read with read_asset_file's bound ("Asset file is too large to read").
core::Result<std::optional<std::string>> convert_drawing_images(const std::filesystem::path& path);

// The drawing `text` with every image entry that points into the asset library ("dataURL" beginning "qlt-asset:")
// given its image back as "data:" + its "mimeType" + ";base64," + the asset's bytes in padded base64, so the
// drawing stands alone outside the library; rewritten as compact JSON with sorted member names. None when
// the text is not JSON, has no "files" object or uses no library image (the text stays as it is). Each asset is
// checked against its digest first and read with read_asset_file's bound. Fails with the asset reference and
// integrity errors, the file system's error for a missing asset, "Asset file is too large to read", or "Missing
// drawing image type".
core::Result<std::optional<std::string>> expand_drawing_images(std::string_view text);

// A stretch of memo Markdown found by a scanner: the half-open byte range and the text it covers.
struct InlineMedia {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
  friend bool operator==(const InlineMedia&, const InlineMedia&) = default;
};

// The inline drawings of memo Markdown (plain CommonMark), in text order: the content of each fenced code block
// whose info string's first word is "excalidraw" in any ASCII letter case, trimmed of white space. Content whose
// lines lie back to back in the text (a top-level block with LF line ends) is one stretch; where the parser leaves
// bytes out (block quote or list markers, a fence's indentation, the CR of CRLF line ends) each contiguous stretch
// is one of its own. Blank stretches are skipped. Never fails.
std::vector<InlineMedia> inline_drawing_blocks(std::string_view markdown);

// The destinations of images (Markdown images and image attributes of raw HTML) that begin with "data:image/"
// and are at least 11 bytes long, in the order the memo reference scanner reports them; the range covers only
// the destination. Never fails.
std::vector<InlineMedia> embedded_image_links(std::string_view markdown);

// Stores `bytes` as an attachment of the memo: the file "embedded-<id>.<extension>" in the memo files directory
// (written only when no regular file is there) and its `memo_files` row (left as it is when present), where id is
// the SHA-256 of memo id + ":" + the SHA-256 of the bytes, so the same bytes in one memo always give the same
// attachment. The row's original name is "embedded.<extension>", its time the memo's `created_at` (or
// "1970-01-01T00:00:00Z" without a memo row). Returns the file name. Runs in the caller's transaction.
core::Result<std::string> store_embedded_image_file(core::Connection& db, std::string_view memo_id,
                                                    std::string_view bytes, std::string_view extension,
                                                    std::string_view media_type);

// `text` with each embedded image's data URI replaced by the name of the attachment made from it, and the content
// of each inline drawing holding an Excalidraw scene replaced by the name of its attachment (fences and info
// string stay). A drawing block whose content does not begin with "{" (an attachment name, say) is left alone, so
// the extraction changes nothing on its own output. Fails with the JSON reader's error for a drawing that is not
// JSON, "Invalid inline drawing" for one that is not {"type": "excalidraw", "elements": [...]}, the errors of
// `decode_data_uri`, or the file and database errors of storing; attachments stored before a failure stay.
core::Result<std::string> extract_embedded_media(core::Connection& db, std::string_view memo_id,
                                                 std::string_view text);

}  // namespace quillet::documents
