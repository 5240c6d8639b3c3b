// Attachments as a memo's document lists them: the checked record of one `files` entry with its version token,
// the guarded opening of the asset file that holds an attachment's bytes, and the read of that file for export.
//
// A `files` entry is a JSON object with the members id, filename, original_name, mime_type and created_at (texts)
// and optionally asset, the document-store asset that holds the content ("assets/", 64 hexadecimal digits, a dot,
// an extension). Further members are allowed and count for the version.
//
// The document store, which sits above this module, owns the rules for stored file names and asset paths; callers
// hand them in as an `AttachmentStorage` (the document store's `attachment_storage()` gives the real ones).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/files.h"

namespace quillet::memo_files {

struct AttachmentStorage {
  // The stored form of a file name: the name itself when storage keeps it unchanged.
  std::function<std::string(std::string_view name)> imported_file_name;
  // The path of an asset file, or the refusal of a malformed asset name. Touches no file.
  std::function<core::Result<std::filesystem::path>(std::string_view asset)> resolve_asset_path;
};

// What identifies one version of an asset file's content.
struct AttachmentFileFacts {
  std::uint64_t size = 0;
  std::string modified_ns;  // the modification time in nanoseconds since the Unix epoch, decimal
  friend bool operator==(const AttachmentFileFacts&, const AttachmentFileFacts&) = default;
};

struct AttachmentRecord {
  std::string attachment_id;
  std::string filename;       // the stored file name, by which memo texts refer to the attachment
  std::string original_name;
  std::string mime_type;
  std::string created_at;     // as stored, not parsed
  std::string memo_id;        // the memo whose attachment list shows the record
  std::string owner_revision; // that memo's revision, as the caller passed it
  std::string owner_memo_id;  // the memo whose document holds the entry
  bool shared = false;        // memo_id differs from owner_memo_id
  std::string version;        // "attachment:" + 64 lower-case hexadecimal digits
  std::optional<std::string> asset;
  std::optional<std::string> content_digest;      // the asset name's digits in lower case
  std::optional<AttachmentFileFacts> file_facts;  // absent without asset, or when the asset file does not exist
                                                  // or is a symbolic link
};

// Checks one `files` entry and builds its record, in this order: a non-empty object with a string id ("Invalid
// attachment identity"); a string filename ("Invalid attachment reference") already in stored form (ApiError
// VALIDATION_FAILED "Repair the attachment reference before reading it"); the asset, when it is a string,
// resolved and its file's facts read (a missing file, and a symbolic link in its place, dangling or not and
// never followed, give no facts; see open_attachment_file for the other refusals); the version token; then original_name, mime_type and created_at as strings ("Invalid attachment
// name", "Invalid attachment MIME type", "Invalid attachment date"). Reads the file system, never the database,
// and never the asset's content.
//
// The version is sha256 of the compact JSON ["file-version-v2", memo_id, owner_memo_id, entry, [size,
// "modified_ns"] or null]: it changes with any member of the entry, with the viewing or owning memo and with the
// asset file's size or modification time, but not with the owner revision.
core::Result<AttachmentRecord> read_attachment_entry(const AttachmentStorage& storage, std::string_view memo_id,
                                                     std::string_view owner_revision, const nlohmann::json& entry,
                                                     std::string_view owner_memo_id);

// Opens an asset file read-only. A symbolic link is never followed: it is refused, as is anything but a regular
// file, with ApiError VALIDATION_FAILED "Attachment is not a supported regular file". A missing file and other
// system failures come back as the system's error.
core::Result<core::UniqueFd> open_attachment_file(const AttachmentStorage& storage, std::string_view asset);

// The size and modification time of an open file. Fails for a modification time before the Unix epoch.
core::Result<AttachmentFileFacts> read_attachment_file_facts(int fd);

// The MIME type and all bytes of a record's asset, read once and hashed. Fails with ApiError NOT_FOUND "Export
// asset is unavailable" without asset, with REVISION_CONFLICT "Export asset changed; reread the owner" when the
// file's facts differ from the record's (or the record has none), and with REVISION_CONFLICT "Export asset
// changed while reading" when the file changed during the read or its bytes do not hash to the record's digest.
core::Result<std::pair<std::string, std::string>> read_export_asset(const AttachmentStorage& storage,
                                                                    AttachmentRecord record);

}  // namespace quillet::memo_files
