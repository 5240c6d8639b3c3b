// Retention of the agent run logs: keeps the run-log directory within an age, a total size and a number of logs,
// and decides whether a pending write still fits.
//
// Logs are the directory's regular files whose extension is "jsonl" (symbolic links are neither followed nor
// counted); every other entry is left alone. Only the diagnostic writer thread calls it, so no log is appended to
// while retention deletes files.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/error.h"
#include "core/time.h"

namespace quillet::agent_task {

// A log modified more than this many whole seconds before now is deleted (14 days).
inline constexpr std::int64_t kRunLogMaxAgeSeconds = 1'209'600;
// The logs' sizes plus the pending bytes stay within this (32 MiB).
inline constexpr std::uint64_t kRunLogBudgetBytes = 33'554'432;
// At most this many logs exist once the call and its pending write are done.
inline constexpr std::size_t kRunLogMaxFiles = 1'024;
// The name passed as the current log when nothing is to be written; never a report's log.
inline constexpr std::string_view kRetentionSweepLogName = "__retention__.jsonl";

// Makes room in `dir` (created with its missing parents when absent) for `pending` bytes to be appended to
// `current`, which is never deleted:
//  1. logs other than `current` modified more than kRunLogMaxAgeSeconds whole seconds before `now` are deleted (a
//     time in the future is never old);
//  2. then, oldest first (stable for equal times), logs other than `current` are deleted while the total size plus
//     `pending` exceeds kRunLogBudgetBytes or the count reaches the file limit: 1,025 listed logs, or 1,024 when
//     `pending` is not 0 and `current` does not exist yet;
//  3. when the total plus `pending` still exceeds the budget: "Diagnostic storage budget exhausted".
// Every system failure (creating or listing the directory, an entry's status, a deletion) ends the call with the
// system's error; deletions done before stay done. Sums saturate at the largest 64-bit value.
core::Result<void> enforce_run_log_retention(const std::filesystem::path& dir, const std::filesystem::path& current,
                                             std::uint64_t pending, core::UtcInstant now);

}  // namespace quillet::agent_task
