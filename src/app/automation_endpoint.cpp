#include "app/automation_endpoint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "application_api/api_entry.h"
#include "automation_access/access_grants.h"
#include "automation_client/connection_files.h"
#include "automation_ipc/socket_server.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/uuid.h"
#include "view_bridge/view_registry.h"

namespace quillet::app {

namespace fs = std::filesystem;

fs::path automation_runtime_base() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') return runtime;
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] != '\0') return tmp;
  return "/tmp";
}

std::string automation_runtime_dir_name(uid_t effective_uid, std::string_view profile_id) {
  return fmt::format("qlt-{}-{}", effective_uid, profile_id.substr(0, 20));
}

namespace {

core::Result<void> require_private_runtime_dir(const fs::path& dir, uid_t euid) {
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != euid || (st.st_mode & 077) != 0) {
    return core::fail("Runtime directory is not private");
  }
  return {};
}

core::Result<void> remove_stale_socket(const fs::path& socket_path, uid_t euid) {
  struct stat st{};
  if (::lstat(socket_path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return core::fail(core::Error::os(errno));
  }
  if (!S_ISSOCK(st.st_mode) || st.st_uid != euid) return core::fail("Invalid stale socket");
  if (::unlink(socket_path.c_str()) != 0) return core::fail(core::Error::os(errno));
  return {};
}

}  // namespace

automation_ipc::ApiFunctions application_api_functions() {
  return automation_ipc::ApiFunctions{
      .check_credential = &automation_access::authorize_ipc_client,
      .admit_operation = [](bool read_only, std::string_view operation) -> core::Result<void> {
        QUILLET_TRY(application_api::find_catalogue_operation(read_only, operation));
        return {};
      },
      .call_operation = &application_api::call_api_operation,
  };
}

application_api::reads::ReadServices application_read_services() {
  return {.editor_sessions_all_attached =
              [] { return view_bridge::all_views_connected(view_bridge::attached_view_bindings()); }};
}

core::Result<PublishedEndpoint> publish_automation_endpoint(const fs::path& folder,
                                                            automation_ipc::ApiFunctions functions) {
  const uid_t euid = ::geteuid();
  std::error_code ec;
  const fs::path data_dir = fs::canonical(folder, ec);
  if (ec) return core::fail(core::Error::os(ec.value()));
  const std::string data_dir_text = automation_ipc::lossy_path_text(data_dir);
  const std::string profile_id = core::sha256_hex(data_dir_text);

  const fs::path runtime_dir = automation_runtime_base() / automation_runtime_dir_name(euid, profile_id);
  // Created private; a folder made now is set to 0700 explicitly, so that the process mask cannot leave it
  // without the owner's write or search permission.
  if (::mkdir(runtime_dir.c_str(), 0700) == 0) {
    if (::chmod(runtime_dir.c_str(), 0700) != 0) return core::fail(core::Error::os(errno));
  } else if (errno != EEXIST) {
    return core::fail(core::Error::os(errno));
  }
  QUILLET_TRY(require_private_runtime_dir(runtime_dir, euid));

  const fs::path socket_path = runtime_dir / "api.sock";
  QUILLET_TRY(remove_stale_socket(socket_path, euid));
  core::UniqueFd listener = QUILLET_TRY(automation_client::bind_unix_listener(socket_path.native()));
  const int flags = ::fcntl(listener.get(), F_GETFL);
  if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0) return core::fail(core::Error::os(errno));
  if (::chmod(socket_path.c_str(), 0600) != 0) return core::fail(core::Error::os(errno));

  const core::Uuid instance = QUILLET_TRY(core::Uuid::new_v4());
  automation_ipc::Endpoint endpoint{
      .api_version = automation_ipc::kAutomationApiVersion,
      .instance_id = instance.to_string(),
      .profile_id = profile_id,
      .address = automation_ipc::lossy_path_text(socket_path),
  };
  const std::string bytes = QUILLET_TRY(automation_ipc::serialize_automation_endpoint(endpoint));
  QUILLET_TRY(core::write_private_file(folder / automation_ipc::kEndpointFileName, bytes));
  automation_ipc::record_automation_endpoint_identity(data_dir_text, endpoint);

  automation_ipc::ConnectionSettings settings{
      .instance_id = endpoint.instance_id,
      .profile_id = profile_id,
      .data_dir = data_dir_text,
  };
  QUILLET_TRY(automation_ipc::start_automation_server(std::move(listener), euid, std::move(settings),
                                                      std::move(functions),
                                                      std::make_shared<automation_ipc::ConnectionPermits>(16)));
  return PublishedEndpoint{std::move(endpoint), data_dir, runtime_dir};
}

}  // namespace quillet::app
