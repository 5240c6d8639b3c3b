#include "core/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "core/internal/file_syscalls.h"
#include "core/uuid.h"

namespace fs = std::filesystem;

namespace quillet::core {

// ---- system call table --------------------------------------------------------------------------------------

namespace internal {
namespace {

int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

FileSyscalls g_syscalls = default_file_syscalls();

}  // namespace

FileSyscalls default_file_syscalls() {
  return FileSyscalls{
      .open = real_open,
      .read = ::read,
      .write = ::write,
      .fsync = ::fsync,
      .rename = ::rename,
      .unlink = ::unlink,
      .close = ::close,
  };
}

FileSyscalls& file_syscalls() { return g_syscalls; }

std::atomic<std::uint64_t>& private_temp_counter() {
  static std::atomic<std::uint64_t> counter{0};
  return counter;
}

}  // namespace internal

// ---- small helpers ------------------------------------------------------------------------------------------

namespace {

using internal::file_syscalls;

std::unexpected<Error> os_failure() { return fail(Error::os(errno)); }

// The directory that holds `path`; none for an empty path or a root. A bare relative name lives in ".".
std::optional<fs::path> parent_of(const fs::path& path) {
  if (path.empty() || !path.has_relative_path()) return std::nullopt;
  fs::path parent = path.parent_path();
  if (parent.empty()) return fs::path(".");
  return parent;
}

Result<int> open_fd(const fs::path& path, int flags, mode_t mode = 0) {
  const int fd = file_syscalls().open(path.c_str(), flags, mode);
  if (fd < 0) return os_failure();
  return fd;
}

// Data that matters is flushed before its descriptor is closed, so a close error is not reported.
void close_fd(int fd) { file_syscalls().close(fd); }

// Removes a temporary name; a failure (usually: the name is already gone) is of no interest to the caller.
void remove_path(const fs::path& path) { file_syscalls().unlink(path.c_str()); }

Result<void> copy_content(int from, int to) {
  return read_to_end(from, [to](std::string_view piece) { return write_all(to, piece); });
}

// Forces a directory's entries (a rename into it) to stable storage.
Result<void> sync_dir(const fs::path& dir) {
  const int fd = QUILLET_TRY(open_fd(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Result<void> synced = sync_fd(fd);
  close_fd(fd);
  return synced;
}

Result<void> rename_path(const fs::path& from, const fs::path& to) {
  if (file_syscalls().rename(from.c_str(), to.c_str()) != 0) return os_failure();
  return {};
}

// Creates `dir` and its missing ancestors with mode 0777 (before the umask).
Result<void> create_dirs(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(Error::os(ec.value()));
  return {};
}

// A temporary file being written beside its target.
struct TempFile {
  fs::path dir;
  fs::path path;
  int fd;
};

// The steps the atomic writers share: the target's directory exists (created with its missing ancestors) and
// a new ".qlt-<random uuid>.tmp" file is open for writing in it, created exclusively (never an existing name).
// Fails with `no_parent_text` for a root or empty target; nothing needs cleaning up after a failure.
Result<TempFile> create_temp_beside(const fs::path& target, std::string_view no_parent_text) {
  const std::optional<fs::path> dir = parent_of(target);
  if (!dir) return fail(std::string(no_parent_text));
  QUILLET_TRY(create_dirs(*dir));
  const Uuid id = QUILLET_TRY(Uuid::new_v4());
  fs::path path = *dir / fmt::format(".qlt-{}.tmp", id.to_string());
  const int fd = QUILLET_TRY(open_fd(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  return TempFile{*dir, std::move(path), fd};
}

Result<struct stat> fd_status(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return os_failure();
  return st;
}

// Opens a file the caller named, following links, and keeps it only when it is a regular file both before and
// after opening (the path may change in between). Non-blocking, so a pipe or device cannot stall the open.
Result<int> open_regular_file(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return os_failure();
  if (!S_ISREG(st.st_mode)) return fail("Select a regular file");
  const int fd = QUILLET_TRY(open_fd(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  Result<struct stat> opened = fd_status(fd);
  if (!opened || !S_ISREG(opened->st_mode)) {
    close_fd(fd);
    if (!opened) return fail(opened.error());
    return fail("Select a regular file");
  }
  return fd;
}

Result<void> require_regular_no_follow(const fs::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return os_failure();
  if (!S_ISREG(st.st_mode)) return fail("Not a regular file");
  return {};
}

Result<void> check_owner_only(const struct stat& st) {
  if (st.st_uid != ::geteuid()) return fail(Error("Not owned by the current user", PrivacyProblem::ForeignOwner));
  if ((st.st_mode & 077) != 0) {
    return fail(Error("Accessible to group or others", PrivacyProblem::GroupOrOtherAccess));
  }
  return {};
}

}  // namespace

// ---- reads and writes on a descriptor -----------------------------------------------------------------------

Result<std::size_t> read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = file_syscalls().read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return os_failure();
  }
}

Result<std::string> read_to_end(int fd) {
  std::string content;
  QUILLET_TRY(read_to_end(fd, [&content](std::string_view piece) -> Result<void> {
    content.append(piece);
    return {};
  }));
  return content;
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = file_syscalls().write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_failure();
    if (n == 0) return fail("Write made no progress");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void> sync_fd(int fd) {
  while (file_syscalls().fsync(fd) != 0) {
    if (errno != EINTR) return os_failure();
  }
  return {};
}

// ---- UniqueFd -----------------------------------------------------------------------------------------------

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// ---- atomic writes ------------------------------------------------------------------------------------------

Result<void> write_file_atomically(const fs::path& path, std::string_view bytes) {
  const TempFile temp = QUILLET_TRY(create_temp_beside(path, "File has no parent"));
  Result<void> done = write_all(temp.fd, bytes);
  if (done) done = sync_fd(temp.fd);
  if (done) done = rename_path(temp.path, path);
  if (done) done = sync_dir(temp.dir);  // closes the directory before the file below
  close_fd(temp.fd);
  // After a failed directory flush the rename has happened and this finds nothing.
  if (!done) remove_path(temp.path);
  return done;
}

namespace {

// Copies the open `source` into a flushed temporary file beside `destination` and renames it there; with
// `close_source` the source is closed as soon as it is no longer read, also when the copy cannot start.
Result<void> copy_through_temp(int source, const fs::path& destination, bool close_source) {
  const Result<TempFile> temp = create_temp_beside(destination, "Invalid destination");
  if (!temp) {
    if (close_source) close_fd(source);
    return fail(temp.error());
  }

  Result<void> done = copy_content(source, temp->fd);
  if (done) done = sync_fd(temp->fd);
  close_fd(temp->fd);
  if (close_source) close_fd(source);
  if (done) done = rename_path(temp->path, destination);
  // After a successful rename the temporary name no longer exists; this matters only after a failure.
  remove_path(temp->path);
  return done;
}

}  // namespace

Result<void> copy_file_atomically(const fs::path& source, const fs::path& destination) {
  QUILLET_TRY(require_regular_no_follow(source));
  return copy_through_temp(QUILLET_TRY(open_regular_file(source)), destination, true);
}

Result<void> copy_open_file_atomically(int source_fd, const fs::path& destination) {
  return copy_through_temp(source_fd, destination, false);
}

Result<void> write_private_file(const fs::path& path, std::string_view bytes) {
  const std::optional<fs::path> parent = parent_of(path);
  if (!parent) return fail("Invalid private file location");

  // The process id keeps processes apart, the counter keeps threads apart; a name left by a crash is skipped.
  fs::path temp;
  int fd = -1;
  while (fd < 0) {
    const std::uint64_t n = internal::private_temp_counter().fetch_add(1);
    temp = *parent / fmt::format(".qlt-private-{}-{}.tmp", ::getpid(), n);
    Result<int> opened = open_fd(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (opened) {
      fd = *opened;
    } else if (!opened.error().is_os_error(EEXIST)) {
      return fail(opened.error());
    }
  }

  Result<void> done = write_all(fd, bytes);
  if (done) done = sync_fd(fd);
  close_fd(fd);
  if (done) done = rename_path(temp, path);
  if (!done) {
    remove_path(temp);
    return done;
  }
  return sync_dir(*parent);
}

// ---- private files and directories --------------------------------------------------------------------------

Result<void> create_private_dir(const fs::path& dir) {
  fs::path prefix;
  for (const fs::path& part : dir) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return os_failure();
  }
  return check_private_dir(dir);
}

Result<void> check_private_dir(const fs::path& dir) {
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) return os_failure();
  if (!S_ISDIR(st.st_mode)) return fail(Error("Not a directory", PrivacyProblem::WrongType));
  return check_owner_only(st);
}

Result<void> check_private_file(int fd) {
  const struct stat st = QUILLET_TRY(fd_status(fd));
  if (!S_ISREG(st.st_mode)) return fail(Error("Not a regular file", PrivacyProblem::WrongType));
  return check_owner_only(st);
}

// ---- safe reads ---------------------------------------------------------------------------------------------

Result<UniqueFd> open_nofollow_regular(const fs::path& path) {
  const int raw = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (raw < 0) return os_failure();
  UniqueFd fd(raw);
  const struct stat st = QUILLET_TRY(fd_status(fd.get()));
  if (!S_ISREG(st.st_mode)) return fail(Error("Not a regular file", NotRegularFile{}));
  return fd;
}

Result<std::string> epoch_nanoseconds_text(const struct timespec& time) {
  if (time.tv_nsec < 0 || time.tv_nsec > 999'999'999) return fail("invalid timestamp");
  if (time.tv_sec < 0) return fail("modification time is before the Unix epoch");
  // seconds * 1e9 + nanoseconds, written without the product, which would overflow 64 bits in the far future.
  if (time.tv_sec == 0) return std::to_string(time.tv_nsec);
  const std::string fraction = std::to_string(time.tv_nsec);
  return std::to_string(time.tv_sec) + std::string(9 - fraction.size(), '0') + fraction;
}

Result<std::string> read_regular_file(const fs::path& path) {
  const UniqueFd fd = QUILLET_TRY(open_nofollow_regular(path));
  return read_to_end(fd.get());
}

Result<std::optional<mode_t>> file_type_at(const fs::path& path, bool follow_links) {
  struct stat st{};
  const int status = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (status == 0) return std::optional<mode_t>(st.st_mode & S_IFMT);
  if (errno == ENOENT || errno == ENOTDIR) return std::optional<mode_t>();
  return fail(Error::os(errno, path.string()));
}

Result<bool> is_regular_file_at(const fs::path& path, bool follow_links) {
  const std::optional<mode_t> type = QUILLET_TRY(file_type_at(path, follow_links));
  return type && S_ISREG(*type);
}

// ---- NamedTempFile ------------------------------------------------------------------------------------------

Result<NamedTempFile> NamedTempFile::create_in(const fs::path& dir) {
  constexpr int kAttempts = 65536;
  std::error_code ec;
  const fs::path base = fs::absolute(dir, ec);
  if (ec) return fail(Error::os(ec.value()));
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string suffix = QUILLET_TRY(random_alnum(6));
    fs::path path = base / (".tmp" + suffix);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return NamedTempFile(UniqueFd(fd), std::move(path));
    if (errno != EEXIST) return os_failure();
  }
  return fail("too many temporary files exist");
}

NamedTempFile::~NamedTempFile() { remove(); }

NamedTempFile::NamedTempFile(NamedTempFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      path_(std::move(other.path_)),
      remove_on_drop_(std::exchange(other.remove_on_drop_, false)) {}

NamedTempFile& NamedTempFile::operator=(NamedTempFile&& other) noexcept {
  if (this != &other) {
    remove();
    fd_ = std::move(other.fd_);
    path_ = std::move(other.path_);
    remove_on_drop_ = std::exchange(other.remove_on_drop_, false);
  }
  return *this;
}

void NamedTempFile::remove() {
  fd_ = UniqueFd();
  if (remove_on_drop_) ::unlink(path_.c_str());
  remove_on_drop_ = false;
}

Result<void> NamedTempFile::persist_noreplace(const fs::path& destination) {
  std::error_code ec;
  fs::path target = fs::absolute(destination, ec);
  if (ec) return fail(Error::os(ec.value()).wrap("failed to persist temporary file"));
  if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    return fail(Error::os(errno).wrap("failed to persist temporary file"));
  }
  path_ = std::move(target);
  remove_on_drop_ = false;
  return {};
}

// ---- FileLock -----------------------------------------------------------------------------------------------

Result<FileLock> FileLock::acquire(const fs::path& lock_path) { return lock(lock_path, true); }

Result<FileLock> FileLock::try_acquire(const fs::path& lock_path) { return lock(lock_path, false); }

Result<FileLock> FileLock::lock(const fs::path& lock_path, bool wait) {
  const auto not_regular = [] { return fail(Error("Lock path is not a regular file", LockStep::Check)); };
  const auto failed = [](LockStep step, const char* text) { return fail(Error::os(errno).wrap(text, step)); };
  struct stat st{};
  if (::lstat(lock_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return not_regular();

  const int raw = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (raw < 0) return failed(LockStep::Open, "Cannot open the lock file");
  UniqueFd fd(raw);
  // The path may have been replaced between the check and the open.
  if (::fstat(fd.get(), &st) != 0) return failed(LockStep::Open, "Cannot open the lock file");
  if (!S_ISREG(st.st_mode)) return not_regular();

  const int operation = wait ? LOCK_EX : LOCK_EX | LOCK_NB;
  while (::flock(fd.get(), operation) != 0) {
    if (errno != EINTR) return failed(LockStep::Lock, "Cannot take the lock");
  }
  return FileLock(std::move(fd));
}

}  // namespace quillet::core
