// The record of the clients paired for the automation socket, the file "automation-access.json" in the data
// directory, and the check that turns a presented credential into the caller identity of an outside client.
//
// The file holds the access switch and one grant per paired client; the token itself is never stored, only the
// SHA-256 of its UTF-8 text as 64 lower-case hexadecimal digits. Every function reads or writes the file anew;
// none keeps state or takes a lock, so each may run on any thread. The writers that change the access state hold
// client_access_lock() exclusively around their load and save (client_access_lock.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "automation_access/request_context.h"
#include "automation_client/protocol.h"
#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::automation_access {

inline constexpr const char* kAccessFileName = "automation-access.json";

// One paired client.
struct Grant {
  // A random version-4 UUID in its 36-character lower-case form, as the pairing commands make it.
  std::string client_id;
  // SHA-256 of the client's token, 64 lower-case hexadecimal digits.
  std::string token_digest;
  // The client may call only operations that change nothing.
  bool read_only = false;

  bool operator==(const Grant&) const = default;
};
const core::json::RecordSpec& describe(const Grant*);

// The content of the access file.
struct Grants {
  // The access switch: false refuses every outside client.
  bool enabled = false;
  // The paired clients, in the order in which they were paired.
  std::vector<Grant> clients;

  bool operator==(const Grants&) const = default;
};
const core::json::RecordSpec& describe(const Grants*);

// A credential as a client presents it with a request: its client id and token.
using automation_client::Credential;

// core::app_data_dir() joined with kAccessFileName.
std::filesystem::path access_grants_path();

// Reads the access file whole (links followed, no size or permission check). A missing file reads as access
// off with no clients. Any other read failure, and bytes that are not a Grants record, are returned as the error:
// every key is required, a key given twice or anything but white space after the value is refused, keys the
// records do not know are skipped, and an array holding the values in key order stands for an object.
core::Result<Grants> load_access_grants();
// The same for the access file at `path`.
core::Result<Grants> load_access_grants_at(const std::filesystem::path& path);

// Replaces the access file with the compact JSON of `grants` ("enabled" before "clients"; "client_id",
// "token_digest", "read_only" within a grant; no white space, no trailing line feed) through
// core::write_private_file: owner-only, durable, and seen by readers either whole old or whole new. The data
// directory must exist.
core::Result<void> save_access_grants(const Grants& grants);

// Whether a stored digest equals the digest computed from a presented token: equal lengths and equal bytes. The
// byte comparison looks at every byte before it decides, so its time does not show where the first difference
// lies.
bool token_digest_matches(std::string_view stored, std::string_view computed);

// Checks a credential against the access file, read anew. The first grant in file order whose client id equals
// the presented one byte for byte and whose digest matches the presented token's decides: with access enabled
// the result is the outside caller's context (the grant's client id and read-only right, automation_caller set,
// the optional parts empty). A grant whose client id is reserved for callers inside the program (see
// is_internal_client_id) never matches, so the file cannot hand an outside client an internal identity.
// Refusals carry an ApiError, FORBIDDEN, not retryable, details null: "External access is unavailable" when the
// file cannot be read or decoded; "Client access is disabled or revoked" for everything else (unknown id, wrong
// token, access off), so a caller cannot tell which.
core::Result<ApiRequestContext> authorize_ipc_client(const Credential& credential);

}  // namespace quillet::automation_access
