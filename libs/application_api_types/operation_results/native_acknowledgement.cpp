#include "application_api_types/operation_results/native_acknowledgement.h"

#include "core/crypto.h"
#include "core/json/write.h"

namespace quillet::application_api_types {

std::string native_acknowledgement_identity(std::string_view operation, std::string_view operation_id) {
  core::json::TextWriter pair;
  pair.begin_array();
  pair.string(operation);
  pair.string(operation_id);
  pair.end_array();
  return core::sha256_hex(pair.text());
}

}  // namespace quillet::application_api_types
