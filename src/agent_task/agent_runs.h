// The agent runs component of the application state: the agent report store with its lock, a second handle to
// the session-state lock, and the hook that renews a memo's embeddings.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/error.h"
#include "events/change_hooks.h"

namespace quillet::core {
class Connection;
}

namespace quillet::agent_task {

// Where agent reports are kept: at start-up, the application database.
enum class ReportStoreKind { AppDatabase };

// The text a report interrupted by the application's stop is failed with.
inline constexpr const char* kInterruptedRunText =
    "The agent run was interrupted when the application stopped. Continue the report to retry.";

struct AgentRuns {
  explicit AgentRuns(std::shared_ptr<std::mutex> session_state) : session_state_lock(std::move(session_state)) {}

  // Held for every use of the report store.
  std::mutex report_store_lock;
  ReportStoreKind report_store = ReportStoreKind::AppDatabase;
  std::shared_ptr<std::mutex> session_state_lock;
  // Filled once by start-up with the memo-embedding hook.
  events::WriteOnceCell<events::MemoEmbeddingHook> memo_embedding_hook;
};

// Marks every agent report that is still active as failed with kInterruptedRunText. Returns how many were
// marked.
core::Result<std::uint64_t> fail_interrupted_agent_runs(ReportStoreKind store, core::Connection& c);

}  // namespace quillet::agent_task
