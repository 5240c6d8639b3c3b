// The default connection of the automation client, as far as the access status reads it: the file
// "automation-connection.json" beside the endpoint file names the client whose credential file lies in
// "automation-clients" there.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/error.h"

namespace quillet::automation_access {

inline constexpr const char* kConnectionFileName = "automation-connection.json";
inline constexpr const char* kCredentialDirName = "automation-clients";

// Whether `client_id` may name a credential file: 1 to 128 characters, each an ASCII letter, a digit, "-" or "_".
bool is_valid_connection_client_id(std::string_view client_id);

// "<dir>/automation-clients/<client_id>.json", where <dir> is the parent of `path` ("." when it has none).
// Fails with "Invalid local connection identity" when the client id breaks the rule above.
core::Result<std::filesystem::path> credential_file_path(const std::filesystem::path& path, std::string_view client_id);

// The credential file path of the default connection named by the connection file beside `endpoint_file`. The
// connection file must be a regular file (a link at its name is refused), owned by the effective user with no
// group or other permission bits, at most 1 MiB, and hold exactly {"client_id": <string>} (or the one-element
// array form); anything else fails, with a text that names the cause.
core::Result<std::filesystem::path> default_connection_credential_path(const std::filesystem::path& endpoint_file);

}  // namespace quillet::automation_access
