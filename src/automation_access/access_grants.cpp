#include "automation_access/access_grants.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/paths.h"
#include "core/text.h"

namespace quillet::automation_access {

namespace json = core::json;

const json::RecordSpec& describe(const Grant*) {
  static const auto spec = json::record<Grant>("Grant", json::open)
                               .field<&Grant::client_id>("client_id")
                               .field<&Grant::token_digest>("token_digest")
                               .field<&Grant::read_only>("read_only")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const Grants*) {
  static const auto spec = json::record<Grants>("Grants", json::open)
                               .field<&Grants::enabled>("enabled")
                               .field<&Grants::clients>("clients")
                               .build();
  return spec;
}

std::filesystem::path access_grants_path() { return core::app_data_dir() / kAccessFileName; }

core::Result<Grants> load_access_grants() { return load_access_grants_at(access_grants_path()); }

core::Result<Grants> load_access_grants_at(const std::filesystem::path& path) {
  // Non-blocking, so that a pipe put in the file's place reads as empty (and fails to decode) instead of
  // holding the gate; a regular file reads the same either way.
  core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    const int error = errno;
    if (error == ENOENT) return Grants{};
    return core::fail(core::Error::os(error, "Cannot open the automation access file"));
  }
  const std::string bytes = QUILLET_TRY(core::read_to_end(fd.get()));
  auto grants = json::decode_text<Grants>(bytes);
  if (!grants) return core::fail(core::concat({"Invalid automation access file: ", grants.error().message}));
  return std::move(*grants);
}

core::Result<void> save_access_grants(const Grants& grants) {
  return core::write_private_file(access_grants_path(), json::to_text(grants));
}

bool token_digest_matches(std::string_view stored, std::string_view computed) {
  if (stored.size() != computed.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    difference |= static_cast<unsigned char>(stored[i] ^ computed[i]);
  }
  return difference == 0;
}

core::Result<ApiRequestContext> authorize_ipc_client(const Credential& credential) {
  auto grants = load_access_grants();
  if (!grants) return core::api_failure(core::ErrorCode::Forbidden, "External access is unavailable");
  const std::string digest = core::sha256_hex(credential.token);
  for (const Grant& grant : grants->clients) {
    if (grant.client_id != credential.client_id || is_internal_client_id(grant.client_id)) continue;
    if (!token_digest_matches(grant.token_digest, digest)) continue;
    if (!grants->enabled) break;
    ApiRequestContext context;
    context.client_id = grant.client_id;
    context.read_only = grant.read_only;
    context.automation_caller = true;
    return context;
  }
  return core::api_failure(core::ErrorCode::Forbidden, "Client access is disabled or revoked");
}

}  // namespace quillet::automation_access
