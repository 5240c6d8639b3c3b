// Opening the automation socket and publishing its endpoint: the last service the setup step starts.
//
// The socket "api.sock" lies in a private runtime directory "qlt-<euid>-<first 20 digits of the profile id>",
// where the profile id is sha256_hex of the canonical data directory. The directory lies in $XDG_RUNTIME_DIR
// when that is set to an absolute path (a folder of the user's own session), otherwise in the temporary folder
// ($TMPDIR when set and not empty, else /tmp). The endpoint file "automation-endpoint.json" in the data
// directory names the socket.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "application_api/reads/read_services.h"
#include "automation_ipc/connection.h"
#include "automation_ipc/endpoint.h"
#include "core/error.h"

namespace quillet::app {

// The folder that holds the runtime directory.
std::filesystem::path automation_runtime_base();

// "qlt-<euid>-<the first 20 characters of profile_id>".
std::string automation_runtime_dir_name(uid_t effective_uid, std::string_view profile_id);

struct PublishedEndpoint {
  automation_ipc::Endpoint endpoint;
  std::filesystem::path data_dir;  // canonical
  std::filesystem::path runtime_dir;
};

// The application API as the automation server calls it: the credential check against the access grants, the
// catalogue admission of the caller's read-only right, and the API entry.
automation_ipc::ApiFunctions application_api_functions();

// What the storage reads ask of the running program: whether every web view has an attached editor (at least one
// window registered in the attached-view registry, and each with a view). Receipts, editor delivery states and
// Shared-folder moves keep their defaults (read_services.h).
application_api::reads::ReadServices application_read_services();

// In order: canonicalises the data directory `data_dir` and computes the profile id; creates the runtime directory with
// mode 0700 when missing (an existing one stays as it is); requires it to be a real directory of the effective
// user without any group or other permission ("Runtime directory is not private"); removes a stale "api.sock"
// only when it is a socket of the effective user ("Invalid stale socket" for anything else); binds and listens
// on "api.sock" (non-blocking, mode 0600); writes the endpoint record with a new instance id to
// "automation-endpoint.json" in `data_dir` as given (owner-only, replacing the previous file); records the
// published identity; starts the automation server with `functions`. Any failure is returned, with the listener
// closed.
core::Result<PublishedEndpoint> publish_automation_endpoint(const std::filesystem::path& data_dir,
                                                            automation_ipc::ApiFunctions functions);

}  // namespace quillet::app
