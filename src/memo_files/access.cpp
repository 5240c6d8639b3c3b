#include "memo_files/access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::memo_files {
namespace {

using core::ApiError;
using core::ErrorCode;
using nlohmann::json;

using core::api_failure;

using core::json::find_string_member;

// Opens the asset file without following a symbolic link in its place (the error is then ELOOP).
core::Result<core::UniqueFd> open_asset_file(const AttachmentStorage& storage, std::string_view asset) {
  const std::filesystem::path path = QUILLET_TRY(storage.resolve_asset_path(asset));
  return core::open_nofollow_regular(path);
}

// How a failed opening of an asset file is reported. A symbolic link in place of an asset file is refused like
// a directory or a device: the library holds files.
std::unexpected<core::Error> open_failure(core::Error error) {
  if (error.find<core::NotRegularFile>() != nullptr || error.is_os_error(ELOOP)) {
    return api_failure(ErrorCode::ValidationFailed, "Attachment is not a supported regular file");
  }
  return core::fail(std::move(error));
}

}  // namespace

core::Result<core::UniqueFd> open_attachment_file(const AttachmentStorage& storage, std::string_view asset) {
  core::Result<core::UniqueFd> opened = open_asset_file(storage, asset);
  if (opened) return opened;
  return open_failure(std::move(opened).error());
}

core::Result<AttachmentFileFacts> read_attachment_file_facts(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return core::fail(core::Error::os(errno));
  std::string modified = QUILLET_TRY(core::epoch_nanoseconds_text(st.st_mtim));
  return AttachmentFileFacts{static_cast<std::uint64_t>(st.st_size), std::move(modified)};
}

core::Result<AttachmentRecord> read_attachment_entry(const AttachmentStorage& storage, std::string_view memo_id,
                                                     std::string_view owner_revision, const json& entry,
                                                     std::string_view owner_memo_id) {
  if (!entry.is_object() || entry.empty()) return core::fail("Invalid attachment identity");
  const std::string* id = find_string_member(entry, "id");
  if (id == nullptr) return core::fail("Invalid attachment identity");
  const std::string* filename = find_string_member(entry, "filename");
  if (filename == nullptr) return core::fail("Invalid attachment reference");
  const std::string& name = *filename;
  if (storage.imported_file_name(name) != name) {
    return api_failure(ErrorCode::ValidationFailed, "Repair the attachment reference before reading it");
  }

  AttachmentRecord record;
  if (const std::string* asset = find_string_member(entry, "asset")) {
    const std::string& asset_name = *asset;
    QUILLET_TRY(storage.resolve_asset_path(asset_name));
    const std::string_view digits = std::string_view(asset_name).substr(std::string_view("assets/").size());
    record.content_digest = core::ascii_lowercase(digits.substr(0, digits.find('.')));
    // A symbolic link in place of the file, dangling or not, is never followed: like a missing file, it gives
    // the entry without file facts, so that one such file does not fail every attachment of the memo.
    core::Result<core::UniqueFd> fd = open_asset_file(storage, asset_name);
    if (fd) {
      record.file_facts = QUILLET_TRY(read_attachment_file_facts(fd->get()));
    } else if (!fd.error().is_os_error(ENOENT) && !fd.error().is_os_error(ELOOP)) {
      return open_failure(std::move(fd).error());
    }
    record.asset = asset_name;
  }

  json token = json::array();
  token.push_back("file-version-v2");
  token.push_back(memo_id);
  token.push_back(owner_memo_id);
  token.push_back(entry);
  if (record.file_facts) {
    json facts = json::array();
    facts.push_back(record.file_facts->size);
    facts.push_back(record.file_facts->modified_ns);
    token.push_back(std::move(facts));
  } else {
    token.push_back(nullptr);
  }
  record.version = "attachment:" + core::sha256_hex(core::json::write_compact(token));

  const std::string* original_name = find_string_member(entry, "original_name");
  if (original_name == nullptr) return core::fail("Invalid attachment name");
  const std::string* mime_type = find_string_member(entry, "mime_type");
  if (mime_type == nullptr) return core::fail("Invalid attachment MIME type");
  const std::string* created_at = find_string_member(entry, "created_at");
  if (created_at == nullptr) return core::fail("Invalid attachment date");

  record.attachment_id = *id;
  record.filename = name;
  record.original_name = *original_name;
  record.mime_type = *mime_type;
  record.created_at = *created_at;
  record.memo_id = std::string(memo_id);
  record.owner_revision = std::string(owner_revision);
  record.owner_memo_id = std::string(owner_memo_id);
  record.shared = memo_id != owner_memo_id;
  return record;
}

core::Result<std::pair<std::string, std::string>> read_export_asset(const AttachmentStorage& storage,
                                                                    AttachmentRecord record) {
  if (!record.asset) return api_failure(ErrorCode::NotFound, "Export asset is unavailable");
  const core::UniqueFd fd = QUILLET_TRY(open_attachment_file(storage, *record.asset));
  const AttachmentFileFacts facts = QUILLET_TRY(read_attachment_file_facts(fd.get()));
  if (!record.file_facts || *record.file_facts != facts) {
    return api_failure(ErrorCode::RevisionConflict, "Export asset changed; reread the owner");
  }

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(facts.size));
  core::Sha256 hash;
  QUILLET_TRY(core::read_to_end(fd.get(), [&](std::string_view piece) -> core::Result<void> {
    hash.update(piece);
    bytes.append(piece);
    return {};
  }));

  const AttachmentFileFacts after = QUILLET_TRY(read_attachment_file_facts(fd.get()));
  const std::string digest = core::hex_lower(hash.finish());
  if (bytes.size() != facts.size || after != facts || !record.content_digest || digest != *record.content_digest) {
    return api_failure(ErrorCode::RevisionConflict, "Export asset changed while reading");
  }
  return std::pair{std::move(record.mime_type), std::move(bytes)};
}

}  // namespace quillet::memo_files
