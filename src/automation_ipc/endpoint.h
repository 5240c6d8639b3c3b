// The automation endpoint record: the file "automation-endpoint.json" in the data directory tells outside
// clients where the running instance's automation socket listens. The process also remembers which endpoint
// identity it published, for the request handlers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "automation_access/request_context.h"
#include "automation_client/connection_files.h"
#include "core/error.h"

namespace quillet::automation_ipc {

inline constexpr std::uint32_t kAutomationApiVersion = automation_client::kApiVersion;
inline constexpr const char* kEndpointFileName = "automation-endpoint.json";

// The published record; its file format is the client library's.
using automation_client::Endpoint;

// The file's bytes: one compact JSON object (no white space, no trailing line feed) with the keys api_version,
// instance_id, profile_id and address in this order.
core::Result<std::string> serialize_automation_endpoint(const Endpoint& endpoint);

// The published identity of this process.
using automation_access::EndpointIdentity;

// A path as UTF-8 text, each byte that does not start a well-formed sequence replaced by U+FFFD.
std::string lossy_path_text(const std::filesystem::path& path);

// Stores the identity of `endpoint`, published for the data directory `data_dir`, in the process-wide slot
// (under its write lock), in place of the one stored before.
void record_automation_endpoint_identity(std::string data_dir, const Endpoint& endpoint);

// A copy of the stored identity while the application data directory, canonicalised now, is still the one it
// was recorded for; none otherwise or when nothing was recorded. Reads under the slot's read lock.
std::optional<EndpointIdentity> current_automation_endpoint_identity();

}  // namespace quillet::automation_ipc
