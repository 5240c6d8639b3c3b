// Who is asking: the request context that every caller of an application operation hands to the API entry,
// and the automation endpoint identity that the context may carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::automation_access {

// The identity of the automation endpoint that this process published: the data directory it was published
// for (canonical, as UTF-8 text), the profile id, the instance id of this run and the API version.
struct EndpointIdentity {
  std::string data_dir;
  std::string profile_id;
  std::string instance_id;
  std::uint32_t api_version = 0;

  bool operator==(const EndpointIdentity&) const = default;
};

// One per call: created by the caller, borrowed by the entry, the dispatcher and the handlers.
struct ApiRequestContext {
  // Callers inside the program use ids that begin with "internal:" ("internal:native-ui" for the native user
  // interface); automation socket clients use the client id of their paired grant.
  std::string client_id;
  // Passed on to handlers unread by the entry and the dispatcher.
  std::optional<std::string> caller_reference;
  // The endpoint identity recorded at start-up; passed on unread by the entry.
  std::optional<EndpointIdentity> endpoint_identity;
  // Set for socket clients whose grant is read-only; checked by the entry.
  bool read_only = false;
  // Set for socket clients and agent runs, clear for the native user interface.
  bool automation_caller = false;

  bool operator==(const ApiRequestContext&) const = default;
};

// True for the ids of callers inside the program: at least 9 bytes that begin with "internal:" (so "internal:"
// itself passes, "internal" does not).
bool is_internal_client_id(std::string_view client_id);

}  // namespace quillet::automation_access
