// Whole-file writes that never leave a half-written file, owner-only files and directories, safe opens,
// self-removing temporary files and lock files.
//
// Every descriptor opened here is close-on-exec. Operating-system failures are returned as Error::os(errno)
// (payload OsError); the routines' own refusals carry the fixed texts documented below. All functions may run
// on any thread; none keeps state except the process-wide counter of write_private_file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"

namespace quillet::core {

// Owns an open file descriptor and closes it when dropped.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept;
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads up to `size` bytes at the descriptor's offset, repeating an interrupted read; 0 at the end of the file.
Result<std::size_t> read_some(int fd, char* buffer, std::size_t size);

// Reads from the descriptor's offset to the end of the file, handing every piece read (at most 64 KiB) to
// `each`, a callable taking std::string_view and returning Result<void>, in order. The first failure, of a read
// or returned by `each`, ends the reading and is returned.
template <class Each>
Result<void> read_to_end(int fd, Each&& each) {
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const std::size_t n = QUILLET_TRY(read_some(fd, buffer.data(), buffer.size()));
    if (n == 0) return {};
    QUILLET_TRY(each(std::string_view(buffer.data(), n)));
  }
}
// Everything from the descriptor's offset to the end of the file.
Result<std::string> read_to_end(int fd);

// Writes all of `bytes` at the descriptor's offset, repeating interrupted and partial writes. A write that makes
// no progress fails with "Write made no progress".
Result<void> write_all(int fd, std::string_view bytes);

// Forces the file's data and metadata to stable storage, repeating an interrupted flush.
Result<void> sync_fd(int fd);

// Replaces the whole content of the file at `path` with `bytes`, creating the file and its missing parent
// directories (0777 before the umask). The bytes go to ".qlt-<random uuid>.tmp" beside the target, which is
// flushed, renamed over the target, and then the directory is flushed: a reader sees the old or the new
// content, never a mixture. A root or empty path fails with "File has no parent" and creates nothing.
// On any failure the temporary file is removed. When only the final directory flush fails, the target already
// holds the new content and the error is still returned. Concurrent writers of one target: the last rename wins.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Replaces the content of `destination` with that of the regular file `source`, through a flushed temporary
// file renamed into place as above (the directory is not flushed). Fails with "Not a regular file" when the
// source is anything else (a symbolic link included), "Select a regular file" when it stops being one while it
// is opened, "Invalid destination" when the destination is a root or empty path. The destination is untouched
// on every failure before the rename.
Result<void> copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& destination);
// The same from a file the caller opened (read from its current offset; the descriptor stays open), for a source
// that must be opened in its own way. Only the destination's failures are checked.
Result<void> copy_open_file_atomically(int source_fd, const std::filesystem::path& destination);

// Replaces the file at `path` with `bytes`, readable and writable by the owner only (0600), durably: the
// temporary ".qlt-private-<pid>-<n>.tmp" (n from a process-wide counter; names that exist are skipped) is
// flushed and renamed over the path, then the directory is flushed. The directory must exist. A root or empty
// path fails with "Invalid private file location". A failure before the rename leaves the old file untouched;
// a failure of the directory flush is reported although the new content is in place. Takes no lock.
Result<void> write_private_file(const std::filesystem::path& path, std::string_view bytes);

// Why check_private_file / check_private_dir refused (the payload of their errors).
enum class PrivacyProblem { WrongType, ForeignOwner, GroupOrOtherAccess };

// Creates `dir` and its missing ancestors with mode 0700, then checks it with check_private_dir. An existing
// directory is accepted only when it passes the check; it is never repaired.
Result<void> create_private_dir(const std::filesystem::path& dir);
// Refuses, without changing anything, a path that is not a real directory (a symbolic link is refused:
// "Not a directory"), is owned by another user than the effective one ("Not owned by the current user"), or
// has a group or other permission bit ("Accessible to group or others").
Result<void> check_private_dir(const std::filesystem::path& dir);
// The same checks on an open file, which must be a regular file ("Not a regular file").
Result<void> check_private_file(int fd);

// A file time (such as stat's st_mtim) as decimal nanoseconds since the Unix epoch, exact however far in the
// future. Fails with "invalid timestamp" when the nanoseconds lie outside 0-999999999 and with "modification time
// is before the Unix epoch" for a time before 1970.
Result<std::string> epoch_nanoseconds_text(const struct timespec& time);

// Payload of the refusal "Not a regular file" of open_nofollow_regular and read_regular_file.
struct NotRegularFile {};

// Opens read-only without following a symbolic link at the last component (an error ELOOP then) and keeps the
// descriptor only when it is a regular file; otherwise "Not a regular file" (payload NotRegularFile). Never
// blocks on a pipe or device.
Result<UniqueFd> open_nofollow_regular(const std::filesystem::path& path);
// The whole content of the file, opened with open_nofollow_regular.
Result<std::string> read_regular_file(const std::filesystem::path& path);

// The type bits (st_mode & S_IFMT) of what is at `path`, following a symbolic link at the last component or not;
// none when nothing is there. Only a missing entry (ENOENT, or ENOTDIR under something that is not a folder)
// counts as nothing: every other failure to look is the system's error (after the path), never taken for absence.
Result<std::optional<mode_t>> file_type_at(const std::filesystem::path& path, bool follow_links);
// Whether file_type_at finds a regular file there.
Result<bool> is_regular_file_at(const std::filesystem::path& path, bool follow_links);

// A new file named ".tmp" followed by 6 random letters and digits in a given directory, open for reading and
// writing with mode 0600. The file is closed and removed when the object is dropped, unless it was persisted.
class NamedTempFile {
 public:
  // Tries up to 65536 names, then fails with "too many temporary files exist". A relative directory is taken
  // relative to the current directory at the time of the call.
  static Result<NamedTempFile> create_in(const std::filesystem::path& dir);

  ~NamedTempFile();
  NamedTempFile(NamedTempFile&& other) noexcept;
  NamedTempFile& operator=(NamedTempFile&& other) noexcept;
  NamedTempFile(const NamedTempFile&) = delete;
  NamedTempFile& operator=(const NamedTempFile&) = delete;

  int fd() const noexcept { return fd_.get(); }
  // Absolute path; after a successful persist_noreplace, the destination.
  const std::filesystem::path& path() const noexcept { return path_; }

  // Renames the file to `destination` only if no entry of that name exists. Fails with "failed to persist
  // temporary file" caused by the system error (EEXIST when the destination exists); the file then stays in
  // place and is still removed when dropped. After success the file is kept and the descriptor stays open.
  Result<void> persist_noreplace(const std::filesystem::path& destination);

 private:
  NamedTempFile(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  void remove();

  UniqueFd fd_;
  std::filesystem::path path_;
  bool remove_on_drop_ = true;
};

// The step at which taking a FileLock failed: the payload of its errors, so that a caller can word each failure
// its own way.
enum class LockStep {
  Check,  // the path is not a regular file: "Lock path is not a regular file", no cause
  Open,   // opening or creating the file failed: "Cannot open the lock file", caused by the system error
  Lock,   // flock failed: "Cannot take the lock", caused by the system error (EWOULDBLOCK: another holder has it)
};

// An exclusive advisory lock (flock) on a lock file, held until the object is dropped. The lock file is opened
// read-write, created with mode 0600 when missing, never through a symbolic link, and close-on-exec, so a child
// process never inherits the lock. A lock path that exists but is not a regular file is refused before the open
// and, in case the path was replaced meanwhile, again on the open file. Two FileLock objects on one path
// exclude each other, also within one process. Errors carry a LockStep.
class FileLock {
 public:
  // Waits as long as another holder has the lock.
  static Result<FileLock> acquire(const std::filesystem::path& lock_path);
  // Does not wait: when another holder has the lock, fails with the system error EWOULDBLOCK.
  static Result<FileLock> try_acquire(const std::filesystem::path& lock_path);

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  static Result<FileLock> lock(const std::filesystem::path& lock_path, bool wait);

  UniqueFd fd_;
};

}  // namespace quillet::core
