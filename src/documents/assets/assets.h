// The document store's content-addressed asset library and the capture of attachment files into it.
//
// An asset reference is "assets/", the SHA-256 of the bytes as 64 hexadecimal digits, a dot and an extension of
// 1 to 16 ASCII letters or digits; it names the file of that name inside the document store's "library". The
// asset cache (table `document_asset_cache`) remembers which asset an outside file held while its size and
// modification time stay the same, so an unchanged attachment is captured without reading it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The data directory / "document-store" / "library" / reference, after checking the reference: "Invalid asset
// reference" unless it begins "assets/" and has 64 hexadecimal digits (either case) before its first dot and
// 1 to 16 ASCII letters or digits after it; "Invalid asset name" when no dot follows "assets/". Touches no file.
core::Result<std::filesystem::path> resolve_asset_path(std::string_view reference);

// One version of a file's content: its size and its modification time in nanoseconds since the Unix epoch.
struct FileFingerprint {
  std::int64_t size = 0;
  std::string modified;
  friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

// The fingerprint of the file at `path`, which must be a regular file and not a symbolic link ("Attachment is
// not a regular file").
core::Result<FileFingerprint> file_fingerprint(const std::filesystem::path& path);

// The asset that the asset cache records for the file at `path` with its current fingerprint, or none.
core::Result<std::optional<std::string>> lookup_cached_asset(core::Connection& db, const std::filesystem::path& path);
// Records that the file at `path`, with its current fingerprint, holds the bytes of `asset`.
core::Result<void> record_cached_asset(core::Connection& db, const std::filesystem::path& path, std::string_view asset);

// Copies `source` to `temp` (created or truncated), flushes it and returns the SHA-256 of the bytes in
// lower-case hexadecimal. Fails with "Attachment changed while being saved; retry" when the source's fingerprint
// changed during the copy. The temp file stays for the caller to rename or remove.
core::Result<std::string> copy_file_hashed(const std::filesystem::path& source, const std::filesystem::path& temp);

// Succeeds only when the file at `path` holds exactly the bytes that `reference` names: the reference must resolve,
// the file must be a regular file and not a symbolic link ("Attachment is not a regular file"), and its SHA-256 in
// lower-case hexadecimal must follow "assets/" ("Attachment integrity check failed"; the extension is not
// compared, and upper-case digits never match).
core::Result<void> verify_asset_integrity(std::string_view reference, const std::filesystem::path& path);

// Stores `bytes` as the asset "assets/" + sha256 + "." + extension and returns the reference. The file is written
// (owner only, 0600, flushed with its folder) unless the library already holds an intact regular file of that
// name; a damaged one, or a link, is replaced.
core::Result<std::string> store_asset_bytes(std::string_view bytes, std::string_view extension);

// The most bytes read_asset_file reads by default.
inline constexpr std::uint64_t kMaxAssetReadBytes = std::uint64_t{256} << 20;

// The whole content of the regular file at `path` (a symbolic link is refused), failing with "Asset file is too
// large to read" past `max_bytes` instead of filling memory with what another device or person put there.
core::Result<std::string> read_asset_file(const std::filesystem::path& path,
                                          std::uint64_t max_bytes = kMaxAssetReadBytes);

// The asset reference of the attachment file `source`, copying its bytes into the library when neither the asset
// cache nor the library already has them. With `convert_drawing_images`, a drawing (extension "excalidraw")
// has its embedded images stored as assets of their own first. The extension of the reference is the source's,
// in lower case, or "bin". The library's folders are made for the owner only (0700; folders already there stay as
// they are) and its files are 0600. A file already under the asset's name is kept only when it is a regular file
// whose bytes hash to the name; otherwise the new copy replaces it. A new asset is flushed with its folder before
// the reference is returned, so a document naming it can be committed. A failure to look at the library other
// than "not found" is an error, never taken for a missing file.
core::Result<std::string> capture_attachment(core::Connection& db, const std::filesystem::path& source,
                                             bool convert_drawing_images);

// Makes `destination` hold exactly the bytes of the asset `reference`, a drawing with its images expanded back
// into data URIs (a drawing is read up to kMaxAssetReadBytes), and records the destination in the asset cache.
// The new file is readable by the owner only and its folder is flushed after the rename. Nothing is copied when the asset cache already
// records this reference for the destination's current content. Otherwise the library file is copied beside the
// destination (through ".qlt-<uuid>.tmp", removed on every outcome), checked against its digest ("Attachment
// integrity check failed") and renamed over the destination, whatever stood there (a symbolic link is replaced,
// never followed). A destination that is the library file itself succeeds only when that file is there
// ("Attachment has not arrived"); one without a parent fails with "Invalid attachment destination". A missing
// library file fails with the file system's error.
core::Result<void> restore_asset(core::Connection& db, std::string_view reference,
                                 const std::filesystem::path& destination);

}  // namespace quillet::documents
