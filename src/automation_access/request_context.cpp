#include "automation_access/request_context.h"

namespace quillet::automation_access {

bool is_internal_client_id(std::string_view client_id) {
  return client_id.size() >= 9 && client_id.starts_with("internal:");
}

}  // namespace quillet::automation_access
