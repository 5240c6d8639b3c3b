#include "application_api/visual_export_lease.h"

namespace quillet::application_api {

void release_visual_export(const VisualExportLease& lease, const ApiOperationCall& call) {
  if (!call) return;
  (void)call(lease.context, "exports.release", nlohmann::json{{"export_id", lease.export_id}});
}

}  // namespace quillet::application_api
