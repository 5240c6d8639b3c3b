// The application records of the codec benchmark, as operations return them in bulk: the mutation result of a
// write that touched a memo and a few resources, a page of 100 memo snapshots, and the review of a conflict
// between several versions of a memo.
#pragma once

#include <string>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/core_types/write_results.h"

namespace bench_types {

const std::string& mutation_text();
const std::string& memo_page_text();
const std::string& conflict_text();

}  // namespace bench_types
