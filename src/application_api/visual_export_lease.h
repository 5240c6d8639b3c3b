// The release of a temporary export that the assistant's visual reading obtained through the application API:
// at the end of every visual reading, whether it succeeded or not, the operation `exports.release` is called once
// with the export's id under the request context the export was obtained with. Its outcome is dropped: a failed
// release neither changes the reading's result nor is logged.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "automation_access/request_context.h"
#include "core/error.h"

namespace quillet::application_api {

// The call of one application operation, in the shape of the API's single entry (call_api_operation): the
// release goes through it, so the exports subsystem and the entry are plugged in by whoever owns them.
using ApiOperationCall = std::function<core::Result<nlohmann::json>(
    const automation_access::ApiRequestContext& context, std::string_view operation, nlohmann::json arguments)>;

struct VisualExportLease {
  std::string export_id;
  automation_access::ApiRequestContext context;
};

// Calls `exports.release` through `call` with the arguments {"export_id": <lease's id>} under the lease's context,
// and drops the outcome.
void release_visual_export(const VisualExportLease& lease, const ApiOperationCall& call);

// Holds a lease for the length of a visual reading and releases it when dropped, however the reading ends.
class VisualExportReleaseGuard {
 public:
  VisualExportReleaseGuard(VisualExportLease lease, ApiOperationCall call)
      : lease_(std::move(lease)), call_(std::move(call)) {}
  VisualExportReleaseGuard(const VisualExportReleaseGuard&) = delete;
  VisualExportReleaseGuard& operator=(const VisualExportReleaseGuard&) = delete;
  ~VisualExportReleaseGuard() { release_visual_export(lease_, call_); }

 private:
  VisualExportLease lease_;
  ApiOperationCall call_;
};

}  // namespace quillet::application_api
