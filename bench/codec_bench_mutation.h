// The mutation result of the codec benchmark: the record an application write returns in bulk, as JSON text of
// a write that touched a memo and a few resources.
#pragma once

#include <string>

#include "application_api_types/core_types/write_results.h"

namespace bench_types {

const std::string& mutation_text();

}  // namespace bench_types
