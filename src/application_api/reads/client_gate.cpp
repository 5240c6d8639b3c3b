#include "application_api/reads/client_gate.h"

namespace quillet::application_api::reads {

core::Result<void> admit_read_client(const automation_access::ApiRequestContext&) { return {}; }

}  // namespace quillet::application_api::reads
