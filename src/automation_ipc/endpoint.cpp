#include "automation_ipc/endpoint.h"

#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <utility>

#include "core/json/codec_io.h"
#include "core/paths.h"
#include "core/text.h"

namespace quillet::automation_ipc {

namespace json = core::json;

namespace {

std::shared_mutex g_mutex;
std::optional<EndpointIdentity> g_identity;

}  // namespace

core::Result<std::string> serialize_automation_endpoint(const Endpoint& endpoint) { return json::to_text(endpoint); }

std::string lossy_path_text(const std::filesystem::path& path) { return core::utf8_lossy(path.native()); }

void record_automation_endpoint_identity(std::string data_dir, const Endpoint& endpoint) {
  EndpointIdentity identity{std::move(data_dir), endpoint.profile_id, endpoint.instance_id, endpoint.api_version};
  std::optional<EndpointIdentity> previous;
  {
    std::unique_lock guard(g_mutex);
    previous = std::exchange(g_identity, std::move(identity));
  }
}

std::optional<EndpointIdentity> current_automation_endpoint_identity() {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(core::app_data_dir(), ec);
  if (ec) return std::nullopt;
  std::shared_lock guard(g_mutex);
  if (!g_identity || g_identity->data_dir != lossy_path_text(canonical)) return std::nullopt;
  return g_identity;
}

}  // namespace quillet::automation_ipc
