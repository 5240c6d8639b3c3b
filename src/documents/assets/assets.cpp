#include "documents/assets/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "core/crypto.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/projection/embedded.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"

namespace quillet::documents {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAssetsPrefix = "assets/";

using core::is_ascii_alnum;

// The lower-case extension of an attachment's asset: the text after the last dot of the file name (not a leading
// dot) when it is 1 to 16 ASCII letters or digits; otherwise "bin".
std::string asset_extension(const fs::path& source) {
  const std::string name = source.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "bin";
  std::string extension = name.substr(dot + 1);
  if (extension.empty() || extension.size() > 16) return "bin";
  for (char& c : extension) {
    if (!is_ascii_alnum(c)) return "bin";
    c = core::ascii_lower(c);
  }
  return extension;
}

bool is_drawing_file(const fs::path& source) {
  const std::string name = source.filename().string();
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name.compare(dot + 1, std::string::npos, "excalidraw") == 0;
}

// Renames `from` over `to` and flushes the folder of `to`, so that the new entry survives a power loss before any
// document that names it is committed.
core::Result<void> rename_durably(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return core::fail(core::Error::os(errno));
  return flush_store_dir(to.parent_path());
}

// Removes a file when dropped, ignoring failures.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(fs::path path) : path_(std::move(path)) {}
  ~RemoveOnExit() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  fs::path path_;
};

}  // namespace

core::Result<fs::path> resolve_asset_path(std::string_view reference) {
  if (reference.size() < kAssetsPrefix.size() || !reference.starts_with(kAssetsPrefix)) {
    return core::fail("Invalid asset reference");
  }
  const std::string_view name = reference.substr(kAssetsPrefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return core::fail("Invalid asset name");
  const std::string_view digits = name.substr(0, dot);
  const std::string_view extension = name.substr(dot + 1);
  bool valid = dot == 64 && !extension.empty() && extension.size() <= 16;
  for (char c : digits) valid = valid && core::is_ascii_hex_digit(c);
  for (char c : extension) valid = valid && is_ascii_alnum(c);
  if (!valid) return core::fail("Invalid asset reference");
  return document_store_dir() / "library" / fs::path(std::string(reference));
}

core::Result<FileFingerprint> file_fingerprint(const fs::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return core::fail("Attachment is not a regular file");
  std::string modified = QUILLET_TRY(core::epoch_nanoseconds_text(st.st_mtim));
  return FileFingerprint{static_cast<std::int64_t>(st.st_size), std::move(modified)};
}

core::Result<std::optional<std::string>> lookup_cached_asset(core::Connection& db, const fs::path& path) {
  const FileFingerprint fingerprint = QUILLET_TRY(file_fingerprint(path));
  core::Statement st =
      QUILLET_TRY(db.prepare("SELECT asset FROM document_asset_cache WHERE path=?1 AND size=?2 AND modified=?3"));
  QUILLET_TRY(st.bind_all(core::utf8_lossy(path.native()), fingerprint.size, fingerprint.modified));
  return st.query_one([](const core::Statement& row) { return row.column_text(0); });
}

core::Result<void> record_cached_asset(core::Connection& db, const fs::path& path, std::string_view asset) {
  const FileFingerprint fingerprint = QUILLET_TRY(file_fingerprint(path));
  core::Statement st = QUILLET_TRY(db.prepare(
      "INSERT INTO document_asset_cache(path,size,modified,asset) VALUES(?1,?2,?3,?4) ON CONFLICT(path) DO UPDATE SET "
      "size=excluded.size,modified=excluded.modified,asset=excluded.asset"));
  QUILLET_TRY(st.bind_all(core::utf8_lossy(path.native()), fingerprint.size, fingerprint.modified, asset));
  QUILLET_TRY(st.step());
  return {};
}

core::Result<std::string> copy_file_hashed(const fs::path& source, const fs::path& temp) {
  const FileFingerprint before = QUILLET_TRY(file_fingerprint(source));
  const core::UniqueFd in = QUILLET_TRY(core::open_nofollow_regular(source));
  const int raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (raw < 0) return core::fail(core::Error::os(errno));
  const core::UniqueFd out(raw);

  core::Sha256 hash;
  QUILLET_TRY(core::read_to_end(in.get(), [&](std::string_view piece) {
    hash.update(piece);
    return core::write_all(out.get(), piece);
  }));
  QUILLET_TRY(core::sync_fd(out.get()));
  const FileFingerprint after = QUILLET_TRY(file_fingerprint(source));
  if (after != before) return core::fail("Attachment changed while being saved; retry");
  return core::hex_lower(hash.finish());
}

core::Result<std::string> store_asset_bytes(std::string_view bytes, std::string_view extension) {
  std::string reference = core::concat({kAssetsPrefix, core::sha256_hex(bytes), ".", extension});
  const fs::path path = QUILLET_TRY(resolve_asset_path(reference));
  // Equal names mean equal bytes only while the file is intact: a damaged one is written again.
  if (QUILLET_TRY(core::is_regular_file_at(path, true)) && verify_asset_integrity(reference, path)) return reference;
  QUILLET_TRY(create_store_dirs(path.parent_path()));
  QUILLET_TRY(core::write_private_file(path, bytes));
  return reference;
}

core::Result<std::string> read_asset_file(const fs::path& path, std::uint64_t max_bytes) {
  const core::UniqueFd in = QUILLET_TRY(core::open_nofollow_regular(path));
  std::string content;
  QUILLET_TRY(core::read_to_end(in.get(), [&](std::string_view piece) -> core::Result<void> {
    if (content.size() + piece.size() > max_bytes) return core::fail("Asset file is too large to read");
    content.append(piece);
    return {};
  }));
  return content;
}

core::Result<std::string> capture_attachment(core::Connection& db, const fs::path& source,
                                             bool convert_images) {
  if (std::optional<std::string> cached = QUILLET_TRY(lookup_cached_asset(db, source))) {
    // Only a regular file is an asset: a link in the library is never trusted and is replaced below.
    const fs::path library_file = QUILLET_TRY(resolve_asset_path(*cached));
    if (QUILLET_TRY(core::is_regular_file_at(library_file, false))) return *cached;
  }

  const fs::path assets_dir = document_store_dir() / "library" / "assets";
  QUILLET_TRY(create_store_dirs(assets_dir));
  const core::Uuid id = QUILLET_TRY(core::Uuid::new_v4());
  const fs::path temp = assets_dir / core::concat({".qlt-", id.to_string(), ".tmp"});
  const RemoveOnExit cleanup(temp);

  std::string digest = QUILLET_TRY(copy_file_hashed(source, temp));
  if (convert_images && is_drawing_file(source)) {
    if (std::optional<std::string> rewritten = QUILLET_TRY(convert_drawing_images(temp))) {
      digest = *rewritten;
      // The rewrite replaced the temp file; the asset stays readable by the owner only.
      if (::chmod(temp.c_str(), 0600) != 0) return core::fail(core::Error::os(errno));
    }
  }
  std::string reference = core::concat({kAssetsPrefix, digest, ".", asset_extension(source)});
  const fs::path target = QUILLET_TRY(resolve_asset_path(reference));
  // A file already under this name is kept only when its bytes still hash to the name; anything else there (a
  // damaged copy, a link) is replaced by the verified temp file.
  const bool intact = QUILLET_TRY(core::file_type_at(target, false)).has_value() && verify_asset_integrity(reference, target).has_value();
  if (!intact) QUILLET_TRY(rename_durably(temp, target));
  QUILLET_TRY(record_cached_asset(db, source, reference));
  return reference;
}

core::Result<void> verify_asset_integrity(std::string_view reference, const fs::path& path) {
  QUILLET_TRY(resolve_asset_path(reference));
  QUILLET_TRY(file_fingerprint(path));
  const core::UniqueFd in = QUILLET_TRY(core::open_nofollow_regular(path));
  core::Sha256 hash;
  QUILLET_TRY(core::read_to_end(in.get(), [&hash](std::string_view piece) -> core::Result<void> {
    hash.update(piece);
    return {};
  }));
  if (!reference.starts_with(std::string(kAssetsPrefix) + core::hex_lower(hash.finish()) + ".")) {
    return core::fail("Attachment integrity check failed");
  }
  return {};
}

core::Result<void> restore_asset(core::Connection& db, std::string_view reference, const fs::path& destination) {
  const fs::path library_file = QUILLET_TRY(resolve_asset_path(reference));
  if (library_file.compare(destination) == 0) {
    if (QUILLET_TRY(core::is_regular_file_at(library_file, true))) return {};
    return core::fail("Attachment has not arrived");
  }
  if (QUILLET_TRY(core::is_regular_file_at(destination, false))) {
    const std::optional<std::string> cached = QUILLET_TRY(lookup_cached_asset(db, destination));
    if (cached && *cached == reference) return {};
  }
  const fs::path parent = destination.parent_path();
  if (parent.empty() || destination.filename().empty()) return core::fail("Invalid attachment destination");
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return core::fail(core::Error::os(ec.value()));

  const core::Uuid id = QUILLET_TRY(core::Uuid::new_v4());
  const fs::path temp = parent / core::concat({".qlt-", id.to_string(), ".tmp"});
  const RemoveOnExit cleanup(temp);
  const std::string digest = QUILLET_TRY(copy_file_hashed(library_file, temp));
  if (!reference.starts_with(core::concat({kAssetsPrefix, digest, "."}))) {
    return core::fail("Attachment integrity check failed");
  }
  if (reference.ends_with(".excalidraw")) {
    const std::string text = QUILLET_TRY(read_asset_file(temp));
    if (!core::is_valid_utf8(text)) return core::fail("invalid UTF-8 sequence");
    if (const std::optional<std::string> expanded = QUILLET_TRY(expand_drawing_images(text))) {
      QUILLET_TRY(core::write_private_file(temp, *expanded));
    }
  }
  QUILLET_TRY(rename_durably(temp, destination));
  QUILLET_TRY(record_cached_asset(db, destination, reference));
  return {};
}

}  // namespace quillet::documents
