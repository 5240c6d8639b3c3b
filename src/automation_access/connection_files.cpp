#include "automation_access/connection_files.h"

#include <string>

#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::automation_access {

namespace json = core::json;

namespace {

constexpr std::size_t kConnectionFileLimit = 1024 * 1024;

// The content of the connection file: the client of the default connection.
struct LocalConnection {
  std::string client_id;
};

const json::RecordSpec& describe(const LocalConnection*) {
  static const auto spec = json::record<LocalConnection>("LocalConnection", json::closed)
                               .field<&LocalConnection::client_id>("client_id")
                               .build();
  return spec;
}

}  // namespace

bool is_valid_connection_client_id(std::string_view client_id) {
  if (client_id.empty() || client_id.size() > 128) return false;
  for (const char c : client_id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_';
    if (!allowed) return false;
  }
  return true;
}

core::Result<std::filesystem::path> credential_file_path(const std::filesystem::path& path, std::string_view client_id) {
  if (!is_valid_connection_client_id(client_id)) return core::fail("Invalid local connection identity");
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  return dir / kCredentialDirName / core::concat({client_id, ".json"});
}

core::Result<std::filesystem::path> default_connection_credential_path(const std::filesystem::path& endpoint_file) {
  std::filesystem::path dir = endpoint_file.parent_path();
  if (dir.empty()) dir = ".";
  const core::UniqueFd fd = QUILLET_TRY(core::open_nofollow_regular(dir / kConnectionFileName));
  QUILLET_TRY(core::check_private_file(fd.get()));
  std::string bytes;
  QUILLET_TRY(core::read_to_end(fd.get(), [&](std::string_view piece) -> core::Result<void> {
    if (bytes.size() + piece.size() > kConnectionFileLimit) return core::fail("Connection file exceeds limit");
    bytes.append(piece);
    return {};
  }));
  auto connection = json::decode_text<LocalConnection>(bytes);
  if (!connection) return core::fail(core::concat({"Invalid connection file: ", connection.error().message}));
  return credential_file_path(endpoint_file, connection->client_id);
}

}  // namespace quillet::automation_access
