// The answer of app.capabilities: the operations the caller may use, the transfer limits and the runtime's
// availability boundaries.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "application_api_types/input_checks.h"
#include "application_api_types/operation_descriptor.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct AppCapabilities {
  std::uint32_t api_version = 0;
  bool development = false;
  bool full_parity = false;
  std::string catalogue_digest;
  std::vector<OperationDescriptor> operations;
  ApiLimits limits;
  bool editor_connected = false;
  bool document_renderer_ready = false;
  std::vector<std::string> excluded;
  std::vector<std::string> limitations;
};
const core::json::RecordSpec& describe(const AppCapabilities*);

// What the running application reports at the time of the call.
struct RuntimeAvailability {
  bool editor_connected = false;         // every registered editor view has reported its state
  bool document_renderer_ready = false;  // the hidden document renderer window exists
};

// The SHA-256 (lower-case hex) of the descriptors written as one compact JSON array.
std::string catalogue_digest(std::span<const OperationDescriptor> operations);

// The answer for a caller: every operation, or for a read-only caller only the reads, with the digest of that
// list.
AppCapabilities capabilities_answer(std::span<const OperationDescriptor> catalogue, bool read_only,
                                    RuntimeAvailability runtime);
// The answer as compact JSON text, members in declaration order.
std::string write_capabilities_answer(std::span<const OperationDescriptor> catalogue, bool read_only,
                                      RuntimeAvailability runtime);

}  // namespace quillet::application_api_types
