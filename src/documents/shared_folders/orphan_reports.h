// Routing of orphan reports: agent reports whose memo was deleted. While its note exists, a run document travels
// wherever its note goes; once the note is gone, the run is given, once, the routing its note had (the note's
// explicit assignment, its withdrawals and its origin), so that it stays exactly where it was.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "documents/shared_folders/routing_delta.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The routing of every report of the given memos and of every report recorded in `document_orphan_reports` (a
// recorded owner wins over a given memo), as a delta: per report in id order, the run path assigned to the note's
// explicit folders (only folders the registry still names), the run's origin set to the note's when it has one,
// and the note's withdrawals added to the run's; the registry, with its routing revision raised by one, only
// when that changed it. Only reads; the caller applies the delta and then empties `document_orphan_reports`.
core::Result<RoutingDelta> route_orphan_reports(core::Connection& c, const std::vector<std::string>& memo_ids);

}  // namespace quillet::documents
