#include "documents/assets/asset_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "core/crypto.h"
#include "core/files.h"
#include "core/process.h"
#include "core/text.h"
#include "documents/assets/assets.h"
#include "documents/projection/embedded.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

// Opens once; `not_regular` for a link (ELOOP) or anything but a regular file.
core::Result<core::UniqueFd> open_regular_once(const fs::path& path, std::string_view not_regular) {
  auto fd = core::open_nofollow_regular(path);
  if (fd) return std::move(*fd);
  if (fd.error().find<core::NotRegularFile>() != nullptr || fd.error().is_os_error(ELOOP))
    return core::fail(std::string(not_regular));
  return core::fail(std::move(fd).error());
}

// Reads the open file from its start, failing with `too_large` past `max_bytes`.
core::Result<std::string> read_bounded(int fd, std::uint64_t max_bytes, std::string_view too_large) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return core::fail(core::Error::os(errno));
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return core::fail(std::string(too_large));
  std::string bytes;
  QUILLET_TRY(core::read_to_end(fd, [&](std::string_view chunk) -> core::Result<void> {
    if (bytes.size() + chunk.size() > max_bytes) return core::fail(std::string(too_large));
    bytes.append(chunk);
    return {};
  }));
  return bytes;
}

// Whether the open file lies inside the canonical `root`, its folders' links resolved.
core::Result<bool> opened_inside(int fd, const fs::path& root) {
  std::error_code ec;
  const fs::path real = fs::read_symlink(core::concat({"/proc/self/fd/", std::to_string(fd)}), ec);
  if (ec) return core::fail(core::Error::os(ec.value()));
  const fs::path canonical_root = fs::canonical(root, ec);
  if (ec) return core::fail(core::Error::os(ec.value()));
  const fs::path inside = real.lexically_relative(canonical_root);
  return !inside.empty() && *inside.begin() != ".." && *inside.begin() != ".";
}

// The absolute path of `program` in the absolute folders of PATH, none when no executable file is there.
std::optional<fs::path> find_in_absolute_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view folders = path;
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (!folder.starts_with('/')) continue;
    const fs::path candidate = fs::path(std::string(folder)) / std::string(program);
    if (core::is_regular_file_at(candidate, true).value_or(false) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

}  // namespace

core::Result<StoreFileRead> read_store_file_once(const fs::path& root, const fs::path& relative, bool read_bytes,
                                                 std::uint64_t max_bytes) {
  constexpr std::string_view kInvalid = "Invalid preview file";
  const core::UniqueFd fd = QUILLET_TRY(open_regular_once(root / relative, kInvalid));
  if (!QUILLET_TRY(opened_inside(fd.get(), root))) return core::fail(std::string(kInvalid));
  StoreFileRead read;
  if (read_bytes) read.bytes = QUILLET_TRY(read_bounded(fd.get(), max_bytes, "Document file is too large"));
  return read;
}

const core::json::RecordSpec& describe(const AssetPayload*) {
  static const auto spec = core::json::record<AssetPayload>("AssetPayload", core::json::closed)
                               .field<&AssetPayload::data>("data")
                               .field<&AssetPayload::mime>("mime")
                               .build();
  return spec;
}

std::string_view asset_payload_mime(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "webp") return "image/webp";
  if (extension == "svg") return "image/svg+xml";
  return "application/octet-stream";
}

core::Result<AssetPayload> read_asset_payload(std::string_view name) {
  const std::string reference = core::concat({"assets/", name});
  const fs::path path = QUILLET_TRY(resolve_asset_path(reference));
  const core::UniqueFd fd = QUILLET_TRY(open_regular_once(path, "Attachment is unavailable"));
  std::string bytes = QUILLET_TRY(read_bounded(fd.get(), kMaxAssetPayloadBytes, "Asset file is too large to read"));
  const std::string_view digest = name.substr(0, name.find('.'));
  if (core::sha256_hex(bytes) != digest) return core::fail("Attachment integrity check failed");
  if (name.size() >= 11 && name.ends_with(".excalidraw")) {
    if (auto expanded = QUILLET_TRY(expand_drawing_images(bytes))) bytes = std::move(*expanded);
  }
  return AssetPayload{core::base64_encode(bytes), std::string(asset_payload_mime(name))};
}

core::Result<void> launch_xdg_open(const fs::path& folder) {
  constexpr std::string_view kFailed = "Could not open the file manager";
  const std::optional<fs::path> program = find_in_absolute_path("xdg-open");
  if (!program) return core::fail(core::Error("xdg-open was not found").wrap(std::string(kFailed)));
  core::ChildOptions options;
  options.argv = {program->string(), folder.string()};
  auto child = core::ChildProcess::spawn(options);
  if (!child) return core::fail(std::move(child).error().wrap(std::string(kFailed)));
  std::thread([launched = std::move(*child)]() mutable { (void)launched.wait(); }).detach();
  return {};
}

core::Result<void> open_folder_in_file_manager(const fs::path& dir, const FileManagerLauncher& launch) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(dir, ec);
  if (ec) return core::fail(core::Error::os(ec.value()));
  if (core::file_type_at(canonical, true).value_or(std::nullopt) != S_IFDIR) return core::fail("Folder unavailable");
  return launch(canonical);
}

}  // namespace quillet::documents
