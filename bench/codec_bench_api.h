// The application records of the codec benchmark, as operations return them in bulk: the mutation result of a
// write that touched a memo and a few resources, and a page of 100 memo snapshots.
#pragma once

#include <string>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/write_results.h"

namespace bench_types {

const std::string& mutation_text();
const std::string& memo_page_text();

}  // namespace bench_types
