// The automation access status that the front end shows: whether outside agents may use the automation API,
// which clients are paired and where their credential files lie, and the start entry an MCP client needs when
// the default connection names a paired client. Assembled afresh from the files on every call; changes nothing
// and takes no lock.
#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::automation_access {

// The status for the data directory core::app_data_dir() and the running executable (its /proc/self/exe link).
core::Result<nlohmann::json> read_automation_access_status();

// The status object:
//   "enabled": the grants' switch; "development": true;
//   "endpoint": the path of "automation-endpoint.json" in `data_dir` (the file is not opened);
//   "clients": per grant, in file order, {"clientId", "readOnly", "credentialPath"}, where the credential path is
//     the client's file in "automation-clients" beside the endpoint file when a regular file lies there, looked
//     at without following a link, else null (also for a client id that cannot name a file);
//   "mcpConfig": {"command": `executable`'s folder joined with "qlt", "args": ["mcp", "serve", "--stdio"],
//     "env": {"QLT_MCP_CONNECTION": "<private connection>"}} when the default connection's credential path is
//     known and names a regular file (links followed), a paired client's credential path is that same path, and
//     the executable is known; null otherwise, with no failure reported.
// Fails with "Cannot read external access state" when the grants cannot be read or decoded, and with "path
// contains invalid UTF-8 characters" when a path it would show is not valid UTF-8.
core::Result<nlohmann::json> read_automation_access_status_for(const std::filesystem::path& data_dir,
                                                               const std::optional<std::filesystem::path>& executable);

}  // namespace quillet::automation_access
