// The live library as the front end reaches it: one asset's bytes as base64 with a MIME type, files of the store
// opened once for a preview, and the library folder shown in the system's file manager.
//
// Nothing here reads the database or changes a file. A file is opened once, without following a link at its last
// component, and every check and read works on that one open file, so a file swapped between a check and a read
// cannot be shown in its place; reads are bounded so that a huge file cannot fill memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::documents {

// The largest asset read_asset_payload reads and encodes.
inline constexpr std::uint64_t kMaxAssetPayloadBytes = 64ull * 1024 * 1024;

// A file of the store opened once: its bytes when they were asked for.
struct StoreFileRead {
  std::string bytes;
};

// Opens `root`/`relative` once without following a link at the last component; a link or anything but a regular
// file fails with "Invalid preview file", as does a file that, with the links of its folders resolved, lies
// outside `root`. With `read_bytes`, the content is read from that open file, failing with "Document file is too
// large" past `max_bytes`. Other failures are the system's error.
core::Result<StoreFileRead> read_store_file_once(const std::filesystem::path& root, const std::filesystem::path& relative,
                                                 bool read_bytes, std::uint64_t max_bytes);

// An asset's bytes for the front end.
struct AssetPayload {
  std::string data;  // standard base64 with padding
  std::string mime;
};
const core::json::RecordSpec& describe(const AssetPayload*);

// "image/png", "image/jpeg" (jpg, jpeg), "image/gif", "image/webp", "image/svg+xml" for those exact extensions of
// the name (after its last "."); "application/octet-stream" for every other name.
std::string_view asset_payload_mime(std::string_view name);

// The asset "assets/" + `name` of the library: resolve_asset_path's errors; the file opened once without
// following a link (the system's error when it is missing, "Attachment is unavailable" for a link or anything but a
// regular file); read with a bound ("Asset file is too large to read" past kMaxAssetPayloadBytes); its SHA-256 must
// be the digest of the name ("Attachment integrity check failed"). A drawing (".excalidraw") travels with the
// library images it uses inlined (expand_drawing_images).
core::Result<AssetPayload> read_asset_payload(std::string_view name);

// Starts the file manager on a folder; fails when it cannot be started.
using FileManagerLauncher = std::function<core::Result<void>(const std::filesystem::path& folder)>;

// Starts "xdg-open" with the folder as its one argument: the program is found only in the absolute folders of
// PATH (never relative to the working folder), the child inherits no descriptor beyond the standard streams, and
// it is reaped on a thread of its own so that the caller does not wait for it. "Could not open the file manager"
// (caused by the launch error) when no such program can be started.
core::Result<void> launch_xdg_open(const std::filesystem::path& folder);

// Opens `dir` in the file manager: its canonical path (the system's error when it cannot be resolved) must be a
// folder ("Folder unavailable"); then `launch` runs on it.
core::Result<void> open_folder_in_file_manager(const std::filesystem::path& dir,
                                               const FileManagerLauncher& launch = launch_xdg_open);

}  // namespace quillet::documents
