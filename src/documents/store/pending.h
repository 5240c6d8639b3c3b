// Pending batches: every change of the document store's files is staged first and made final together.
//
// A batch stages new contents as numbered files under "pending/" of the store's root (entry n in "pending/<n>";
// a removal takes a number but writes no file). Committing writes the ready list "pending/ready.json", which
// names every target path with the SHA-256 of its staged content (null for a removal): its presence is the
// commit point. The entries are then placed (hard link and rename, or an atomic write) in staging order, the
// ready list is removed, and the staged files last. Whoever next finds a ready list (the next batch, publication,
// replay, start-up) applies it again from the first entry; applying is repeatable. A batch staged without its
// ready list is never applied.
//
// Ownership and threads: one process-wide pending lock; an open PendingBatch holds it until it is dropped or
// committed, so one batch exists in the process at a time and a second opener waits. recover_pending_area
// requires the caller to hold the lock (open_pending_batch, commit_pending_batch and recover_pending_area_locked
// do). Callers that hold the application database take the pending lock after it, never the other way round.
//
// Errors are values: the fixed texts below, or the system's error for file-system failures. A read error other
// than "not found" is never taken for "nothing there".
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::documents {

// One entry of a batch and of its ready list: the target path relative to the root and the sha256_hex of the
// staged content, none for a removal. Stored as {"path": ..., "checksum": ... or null}; read also as the array
// [path, checksum].
struct PendingEntry {
  std::string path;
  std::optional<std::string> checksum;
  friend bool operator==(const PendingEntry&, const PendingEntry&) = default;
};
const core::json::RecordSpec& describe(const PendingEntry*);

// The open batch: the store's root, the staged entries in staging order and the pending lock. Move-only.
class PendingBatch {
 public:
  PendingBatch(PendingBatch&&) noexcept = default;
  PendingBatch& operator=(PendingBatch&&) noexcept = default;

  const std::filesystem::path& root() const { return root_; }
  const std::vector<PendingEntry>& entries() const { return entries_; }

 private:
  friend core::Result<PendingBatch> open_pending_batch(const std::filesystem::path& root);
  friend core::Result<void> stage_file(PendingBatch& batch, std::string_view path,
                                       std::optional<std::string_view> content);
  friend core::Result<void> stage_file_copy(PendingBatch& batch, std::string_view path,
                                            const std::filesystem::path& source);
  PendingBatch(std::filesystem::path root, std::unique_lock<std::mutex> lock)
      : root_(std::move(root)), lock_(std::move(lock)) {}

  std::filesystem::path root_;
  std::vector<PendingEntry> entries_;
  std::unique_lock<std::mutex> lock_;
};

// The path rule of every staged and recovered path. Refused: the empty path; a NUL byte, a backslash or a colon
// anywhere; a leading slash; a first segment "." or "pending" (the batch area itself); a ".." segment anywhere.
// Empty segments and "." segments after the first are ignored, so "a//b", "a/./b" and "a/" are accepted.
bool is_safe_document_path(std::string_view path);

// Takes the pending lock (waiting while another batch holds it), completes a committed batch left in "pending/"
// (recover_pending_area) and creates "pending/". An error releases the lock and is returned.
core::Result<PendingBatch> open_pending_batch(const std::filesystem::path& root);

// Appends one entry: with content, the bytes are written to "pending/<n>" (n = the number of entries so far);
// without content the entry asks for the removal of the file at `path`. Fails with "Unsafe document path"
// (is_safe_document_path) or the write's error; nothing is appended then.
core::Result<void> stage_file(PendingBatch& batch, std::string_view path, std::optional<std::string_view> content);

// Appends one entry whose content is the bytes of the regular file `source`, placed at "pending/<n>" by hard link
// where possible (link_or_write_file). Fails with "Unsafe document path", "Invalid document file" (not a regular
// file, a symbolic link included), the size bound of read_store_file, or the system's error.
core::Result<void> stage_file_copy(PendingBatch& batch, std::string_view path, const std::filesystem::path& source);

// Places `source` at `destination`: a hard link under ".qlt-<uuid>.tmp" in the destination's folder renamed over
// the destination, the temporary name removed again, the folder flushed. Where the link fails (another volume, no
// hard links) the bytes of the source are written instead (write_store_file). Fails with "File has no parent" or
// the system's error.
core::Result<void> link_or_write_file(const std::filesystem::path& source, const std::filesystem::path& destination,
                                      std::string_view bytes);

// Writes the ready list of the batch and applies it (recover_pending_area), under the batch's lock, then drops
// the batch, whether it succeeds or fails. A batch without entries writes nothing.
core::Result<void> commit_pending_batch(PendingBatch batch);

// Applies the ready list under `root`/pending when there is one; the caller holds the pending lock. Fails with
// "Invalid local recovery path" (an entry refused by the path rule), "Damaged local recovery data" (a staged file
// whose digest differs), "Invalid document file" (the target of a removal is not a regular file), "Invalid path",
// the JSON reader's message for a malformed list, or the system's error; the ready list then stays for the next
// try. A ready list that cannot be read for any reason but its absence is an error, never "no batch".
core::Result<void> recover_pending_area(const std::filesystem::path& root);

// recover_pending_area under the pending lock, which is released again whatever the outcome.
core::Result<void> recover_pending_area_locked(const std::filesystem::path& root);

// The moments of a batch's life that a crash test stops a process at: a file staged (the entry's number), the
// ready list written, an entry placed (its number).
enum class PendingStep { staged, ready_list_written, entry_applied };
using PendingStepObserver = void (*)(PendingStep step, std::size_t entry);
// Installs the process-wide observer called at each of those moments (none: nothing is called). For tests that
// stop a child process at a chosen point; the application installs none.
void set_pending_step_observer(PendingStepObserver observer);

}  // namespace quillet::documents
