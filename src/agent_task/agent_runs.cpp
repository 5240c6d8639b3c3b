#include "agent_task/agent_runs.h"

#include "core/sqlite.h"
#include "core/time.h"

namespace quillet::agent_task {

core::Result<std::uint64_t> fail_interrupted_agent_runs(ReportStoreKind store, core::Connection& c) {
  (void)store;
  auto update = QUILLET_TRY(c.prepare(
      "UPDATE agent_reports SET status='failed', error_message=?1, updated_at=?2 WHERE status='active'"));
  QUILLET_TRY(update.bind_all(kInterruptedRunText, core::format_rfc3339(core::utc_now())));
  QUILLET_TRY(update.step());
  return static_cast<std::uint64_t>(c.changes());
}

}  // namespace quillet::agent_task
