#include "automation_access/access_status.h"

#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "automation_access/access_grants.h"
#include "automation_client/connection_files.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"

namespace quillet::automation_access {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The endpoint file of the automation socket, which the status names but does not open.
constexpr const char* kEndpointFile = "automation-endpoint.json";

core::Result<std::string> shown_path(const fs::path& path) {
  if (!core::is_valid_utf8(path.native())) return core::fail("path contains invalid UTF-8 characters");
  return path.native();
}

// The client's credential file when a regular file lies there (a link is not followed); none otherwise.
std::optional<fs::path> existing_credential_file(const fs::path& endpoint, std::string_view client_id) {
  auto path = automation_client::credential_file_path(endpoint, client_id);
  if (!path) return std::nullopt;
  auto regular = core::is_regular_file_at(*path, false);
  if (!regular || !*regular) return std::nullopt;
  return std::move(*path);
}

// The MCP start entry, when the default connection's credential file exists and belongs to a paired client.
core::Result<Json> mcp_config(const fs::path& endpoint, const Grants& grants,
                              const std::optional<fs::path>& executable) {
  auto default_path = automation_client::load_automation_connection(endpoint);
  if (!default_path) return Json(nullptr);
  auto regular = core::is_regular_file_at(*default_path, true);
  if (!regular || !*regular) return Json(nullptr);
  bool paired = false;
  for (const Grant& grant : grants.clients) {
    auto path = automation_client::credential_file_path(endpoint, grant.client_id);
    if (path && *path == *default_path) {
      paired = true;
      break;
    }
  }
  if (!paired || !executable) return Json(nullptr);
  const std::string command = QUILLET_TRY(shown_path(executable->parent_path() / "qlt"));
  return Json{{"command", command},
              {"args", {"mcp", "serve", "--stdio"}},
              {"env", {{"QLT_MCP_CONNECTION", "<private connection>"}}}};
}

}  // namespace

core::Result<Json> read_automation_access_status() {
  return read_automation_access_status_for(core::app_data_dir(), core::running_executable());
}

core::Result<Json> read_automation_access_status_for(const fs::path& data_dir, const std::optional<fs::path>& executable) {
  auto grants = load_access_grants_at(data_dir / kAccessFileName);
  if (!grants) return core::fail("Cannot read external access state");
  const fs::path endpoint = data_dir / kEndpointFile;
  Json status{{"enabled", grants->enabled}, {"development", true}};
  status["endpoint"] = QUILLET_TRY(shown_path(endpoint));
  status["mcpConfig"] = QUILLET_TRY(mcp_config(endpoint, *grants, executable));
  Json clients = Json::array();
  for (const Grant& grant : grants->clients) {
    Json credential_path = nullptr;
    if (auto path = existing_credential_file(endpoint, grant.client_id)) credential_path = QUILLET_TRY(shown_path(*path));
    clients.push_back({{"clientId", grant.client_id}, {"readOnly", grant.read_only}, {"credentialPath", credential_path}});
  }
  status["clients"] = std::move(clients);
  return status;
}

}  // namespace quillet::automation_access
