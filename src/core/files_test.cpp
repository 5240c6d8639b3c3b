#include "core/files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <latch>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/internal/file_syscalls.h"
#include "core/test_support/temp_dir.h"
#include "core/uuid.h"

namespace quillet::core {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using quillet::test_support::TempDir;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names in `dir` that look like temporary files of the writers here.
std::vector<std::string> temp_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".qlt-") || name.starts_with(".tmp")) names.push_back(name);
  }
  return names;
}

int os_code(const Error& e) {
  const OsError* os = e.find<OsError>();
  return os == nullptr ? 0 : os->code;
}

mode_t mode_of(const fs::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A distinctive content of `size` bytes.
std::string pattern_bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char(seed + i * 31 % 251);
  return bytes;
}

// ---- write_file_atomically / copy_file_atomically without faults ------------------------------------------

TEST(WriteFileAtomically, CreatesTheMissingDirectoryChain) {
  TempDir dir;
  const fs::path target = dir / "a/b/c/file.json";
  ASSERT_TRUE(write_file_atomically(target, "{}").has_value());
  EXPECT_EQ(slurp(target), "{}");
  EXPECT_THAT(temp_names(target.parent_path()), IsEmpty());
}

TEST(WriteFileAtomically, ReplacesContentAndWritesEmptyFiles) {
  TempDir dir;
  const fs::path target = dir / "file";
  ASSERT_TRUE(write_file_atomically(target, pattern_bytes(300000, 'x')).has_value());
  EXPECT_EQ(slurp(target), pattern_bytes(300000, 'x'));
  ASSERT_TRUE(write_file_atomically(target, "").has_value());
  EXPECT_TRUE(fs::is_regular_file(target));
  EXPECT_EQ(fs::file_size(target), 0u);
  ASSERT_TRUE(write_file_atomically(dir / "new-empty", "").has_value());
  EXPECT_TRUE(fs::is_regular_file(dir / "new-empty"));
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

TEST(WriteFileAtomically, PathWithoutParentFailsAndCreatesNothing) {
  for (const char* path : {"", "/", "//"}) {
    Result<void> r = write_file_atomically(path, "x");
    ASSERT_FALSE(r.has_value()) << path;
    EXPECT_EQ(r.error().full_text(), "File has no parent") << path;
  }
  EXPECT_THAT(temp_names("/"), IsEmpty());
}

TEST(WriteFileAtomically, ParentThatIsAFileFailsWithTheSystemError) {
  TempDir dir;
  put(dir / "plain", "keep");
  Result<void> r = write_file_atomically(dir / "plain/sub/file", "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find<OsError>(), nullptr) << r.error().full_text();
  EXPECT_EQ(slurp(dir / "plain"), "keep");
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

TEST(WriteFileAtomically, ConcurrentWritersLeaveOneWholeContent) {
  TempDir dir;
  const fs::path target = dir / "shared";
  const std::string contents[] = {std::string(200000, 'a'), std::string(150000, 'b')};
  std::atomic<bool> writing{true};
  std::atomic<int> torn_reads{0};
  std::thread reader([&] {
    while (writing) {
      const std::string seen = slurp(target);
      if (!seen.empty() && seen != contents[0] && seen != contents[1]) ++torn_reads;
    }
  });
  std::vector<std::thread> writers;
  for (const std::string& content : contents) {
    writers.emplace_back([&target, &content] {
      for (int i = 0; i < 20; ++i) ASSERT_TRUE(write_file_atomically(target, content).has_value());
    });
  }
  for (std::thread& t : writers) t.join();
  writing = false;
  reader.join();
  const std::string final_content = slurp(target);
  EXPECT_TRUE(final_content == contents[0] || final_content == contents[1]);
  EXPECT_EQ(torn_reads, 0);
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

TEST(CopyFileAtomically, CopiesContentInChunksAndCreatesParents) {
  TempDir dir;
  const std::string content = pattern_bytes(3 * 65536 + 17, 'c');
  put(dir / "source", content);
  put(dir / "out", "old");
  ASSERT_TRUE(copy_file_atomically(dir / "source", dir / "out").has_value());
  EXPECT_EQ(slurp(dir / "out"), content);
  ASSERT_TRUE(copy_file_atomically(dir / "source", dir / "x/y/out").has_value());
  EXPECT_EQ(slurp(dir / "x/y/out"), content);
  EXPECT_EQ(slurp(dir / "source"), content);
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

TEST(CopyFileAtomically, RefusesAnythingButARegularSourceAndLeavesTheDestination) {
  TempDir dir;
  put(dir / "real", "real content");
  fs::create_symlink(dir / "real", dir / "link");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* source;
    const char* message;
  } cases[] = {
      {"link", "Not a regular file"},
      {"folder", "Not a regular file"},
      {"fifo", "Not a regular file"},
      {"missing", "No such file or directory (os error 2)"},
  };
  put(dir / "dest", "untouched");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Result<void> r = copy_file_atomically(dir / c.source, dir / "dest");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().full_text(), c.message);
    EXPECT_EQ(slurp(dir / "dest"), "untouched");
    EXPECT_THAT(temp_names(dir.path()), IsEmpty());
  }
}

// ---- fault injection --------------------------------------------------------------------------------------

// Records every call the writers make through the system call table, labelled by what the descriptor or path
// is ("temp", "dir", "source"), and fails the call at index `fail_at` with `fail_errno`.
struct Recorder {
  std::vector<std::string> trace;
  std::map<int, std::string> labels;  // open descriptors
  int fail_at = -1;
  int fail_errno = EIO;
  std::string temp_name;
  int temp_flags = 0;
  mode_t temp_mode = 0;
};

Recorder* g_recorder = nullptr;

// Appends `call` to the trace; true when this is the call to fail (errno is then set).
bool record(std::string call) {
  const bool fail = int(g_recorder->trace.size()) == g_recorder->fail_at;
  g_recorder->trace.push_back(std::move(call));
  if (fail) errno = g_recorder->fail_errno;
  return fail;
}

std::string label_of(int fd) { return g_recorder->labels.count(fd) ? g_recorder->labels[fd] : "?"; }

int recorded_open(const char* path, int flags, mode_t mode) {
  const std::string name = fs::path(path).filename().string();
  const std::string label = name.starts_with(".qlt-") ? "temp" : (flags & O_DIRECTORY) ? "dir" : "source";
  if (label == "temp") {
    g_recorder->temp_name = name;
    g_recorder->temp_flags = flags;
    g_recorder->temp_mode = mode;
  }
  if (record("open(" + label + ")")) return -1;
  const int fd = internal::default_file_syscalls().open(path, flags, mode);
  if (fd >= 0) g_recorder->labels[fd] = label;
  return fd;
}

ssize_t recorded_read(int fd, void* buffer, size_t size) {
  if (record("read(" + label_of(fd) + ")")) return -1;
  return ::read(fd, buffer, size);
}

ssize_t recorded_write(int fd, const void* buffer, size_t size) {
  if (record("write(" + label_of(fd) + ")")) return -1;
  return ::write(fd, buffer, size);
}

int recorded_fsync(int fd) {
  if (record("fsync(" + label_of(fd) + ")")) return -1;
  return ::fsync(fd);
}

int recorded_rename(const char* from, const char* to) {
  if (record("rename")) return -1;
  return ::rename(from, to);
}

// Clean-up calls are recorded but never failed: their errors are ignored by design.
int recorded_unlink(const char* path) {
  g_recorder->trace.push_back("unlink");
  return ::unlink(path);
}

int recorded_close(int fd) {
  g_recorder->trace.push_back("close(" + label_of(fd) + ")");
  g_recorder->labels.erase(fd);
  return ::close(fd);
}

bool fallible(const std::string& call) { return !call.starts_with("close") && call != "unlink"; }

class FileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorder = &recorder_;
    internal::file_syscalls() = internal::FileSyscalls{
        .open = recorded_open,
        .read = recorded_read,
        .write = recorded_write,
        .fsync = recorded_fsync,
        .rename = recorded_rename,
        .unlink = recorded_unlink,
        .close = recorded_close,
    };
  }
  void TearDown() override {
    internal::file_syscalls() = internal::default_file_syscalls();
    g_recorder = nullptr;
  }

  // Starts a new recording that fails the call at index `fail_at` (-1: none).
  void record_anew(int fail_at = -1) {
    recorder_ = Recorder{};
    recorder_.fail_at = fail_at;
  }

  TempDir dir_;
  Recorder recorder_;
};

TEST_F(FileFaults, WriteStepsComeInOrderOnAnExclusiveUuidTemporary) {
  record_anew();
  ASSERT_TRUE(write_file_atomically(dir_ / "target", "new").has_value());
  EXPECT_THAT(recorder_.trace, ElementsAre("open(temp)", "write(temp)", "fsync(temp)", "rename", "open(dir)",
                                           "fsync(dir)", "close(dir)", "close(temp)"));
  const std::string& name = recorder_.temp_name;
  ASSERT_EQ(name.size(), 45u) << name;
  EXPECT_TRUE(name.starts_with(".qlt-") && name.ends_with(".tmp")) << name;
  const Result<Uuid> id = Uuid::parse_canonical(name.substr(5, 36));
  ASSERT_TRUE(id.has_value()) << name;
  EXPECT_EQ(id->bytes()[6] >> 4, 4) << name;
  EXPECT_EQ(recorder_.temp_flags & (O_ACCMODE | O_CREAT | O_EXCL | O_CLOEXEC), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  EXPECT_EQ(recorder_.temp_mode, 0666u);
  EXPECT_THAT(recorder_.labels, IsEmpty());
}

// Fails each fallible call of a successful write in turn: the error comes back, no temporary file remains, no
// descriptor stays open, and the target keeps its old content unless the rename already happened (a failed
// directory flush), in which case it holds the whole new content.
TEST_F(FileFaults, WriteFailureAtEachStep) {
  const fs::path target = dir_ / "target";
  record_anew();
  ASSERT_TRUE(write_file_atomically(target, "new").has_value());
  const std::vector<std::string> steps = recorder_.trace;
  const auto rename_at = std::find(steps.begin(), steps.end(), "rename") - steps.begin();

  for (int i = 0; i < int(steps.size()); ++i) {
    if (!fallible(steps[i])) continue;
    SCOPED_TRACE(steps[i]);
    put(target, "old");
    record_anew(i);
    Result<void> r = write_file_atomically(target, "new");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(os_code(r.error()), EIO);
    EXPECT_EQ(slurp(target), i > rename_at ? "new" : "old");
    EXPECT_THAT(temp_names(dir_.path()), IsEmpty());
    EXPECT_THAT(recorder_.labels, IsEmpty()) << "descriptors left open";
  }
}

TEST_F(FileFaults, CopyStepsAndFailureAtEachStep) {
  const fs::path source = dir_ / "source";
  const fs::path target = dir_ / "target";
  put(source, "new");
  record_anew();
  ASSERT_TRUE(copy_file_atomically(source, target).has_value());
  const std::vector<std::string> steps = recorder_.trace;
  EXPECT_THAT(steps, ElementsAre("open(source)", "open(temp)", "read(source)", "write(temp)", "read(source)",
                                 "fsync(temp)", "close(temp)", "close(source)", "rename", "unlink"));

  for (int i = 0; i < int(steps.size()); ++i) {
    if (!fallible(steps[i])) continue;
    SCOPED_TRACE(steps[i]);
    put(target, "old");
    record_anew(i);
    Result<void> r = copy_file_atomically(source, target);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(os_code(r.error()), EIO);
    EXPECT_EQ(slurp(target), "old");
    EXPECT_THAT(temp_names(dir_.path()), IsEmpty());
    EXPECT_THAT(recorder_.labels, IsEmpty()) << "descriptors left open";
  }
}

TEST_F(FileFaults, CopyToADestinationWithoutParentClosesTheSource) {
  put(dir_ / "source", "x");
  for (const char* destination : {"", "/"}) {
    record_anew();
    Result<void> r = copy_file_atomically(dir_ / "source", destination);
    ASSERT_FALSE(r.has_value()) << destination;
    EXPECT_EQ(r.error().full_text(), "Invalid destination");
    EXPECT_THAT(recorder_.trace, ElementsAre("open(source)", "close(source)"));
  }
}

// Interrupted and partial writes and flushes are continued until everything is written.
int g_write_calls = 0;
int g_fsync_calls = 0;

ssize_t choppy_write(int fd, const void* buffer, size_t size) {
  if (g_write_calls++ % 3 == 0) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, buffer, std::min<size_t>(size, 7));
}

int interrupted_fsync(int fd) {
  if (g_fsync_calls++ % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  return ::fsync(fd);
}

ssize_t stalled_write(int, const void*, size_t) { return 0; }

TEST_F(FileFaults, InterruptedAndPartialWritesAreContinued) {
  internal::file_syscalls().write = choppy_write;
  internal::file_syscalls().fsync = interrupted_fsync;
  const std::string content = pattern_bytes(1000, 'p');
  record_anew();
  ASSERT_TRUE(write_file_atomically(dir_ / "target", content).has_value());
  EXPECT_EQ(slurp(dir_ / "target"), content);
  put(dir_ / "source", content);
  ASSERT_TRUE(copy_file_atomically(dir_ / "source", dir_ / "copy").has_value());
  EXPECT_EQ(slurp(dir_ / "copy"), content);
}

TEST_F(FileFaults, AWriteThatWritesNothingIsAnError) {
  internal::file_syscalls().write = stalled_write;
  put(dir_ / "target", "old");
  record_anew();
  Result<void> r = write_file_atomically(dir_ / "target", "new");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().full_text(), "Write made no progress");
  EXPECT_EQ(slurp(dir_ / "target"), "old");
  EXPECT_THAT(temp_names(dir_.path()), IsEmpty());
}

// ---- write_private_file -----------------------------------------------------------------------------------

TEST(WritePrivateFile, ReplacesWithAnOwnerOnlyFile) {
  TempDir dir;
  const fs::path target = dir / "grants.json";
  put(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  ASSERT_TRUE(write_private_file(target, "new").has_value());
  EXPECT_EQ(slurp(target), "new");
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

TEST(WritePrivateFile, SkipsTemporaryNamesLeftBehind) {
  TempDir dir;
  const std::uint64_t next = internal::private_temp_counter().load();
  std::vector<fs::path> stale;
  for (std::uint64_t n = next; n < next + 3; ++n) {
    stale.push_back(dir.path() / (".qlt-private-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp"));
    put(stale.back(), "stale");
  }
  ASSERT_TRUE(write_private_file(dir / "target", "fresh").has_value());
  EXPECT_EQ(slurp(dir / "target"), "fresh");
  for (const fs::path& p : stale) EXPECT_EQ(slurp(p), "stale") << p;
  EXPECT_GE(internal::private_temp_counter().load(), next + 4);
}

TEST(WritePrivateFile, RefusesPathsWithoutParentAndMissingDirectories) {
  for (const char* path : {"", "/"}) {
    Result<void> r = write_private_file(path, "x");
    ASSERT_FALSE(r.has_value()) << path;
    EXPECT_EQ(r.error().full_text(), "Invalid private file location");
  }
  TempDir dir;
  Result<void> r = write_private_file(dir / "missing/file", "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(os_code(r.error()), ENOENT);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(WritePrivateFile, ConcurrentWritersInOneDirectory) {
  TempDir dir;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&dir, t] {
      for (int i = 0; i < 10; ++i) {
        const fs::path target = dir.path() / ("file-" + std::to_string(t));
        ASSERT_TRUE(write_private_file(target, pattern_bytes(5000, char('a' + t + i))).has_value());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(slurp(dir.path() / ("file-" + std::to_string(t))), pattern_bytes(5000, char('a' + t + 9))) << t;
  }
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

// ---- private directories and files --------------------------------------------------------------------------

const PrivacyProblem* problem_of(const Result<void>& r) {
  return r.has_value() ? nullptr : r.error().find<PrivacyProblem>();
}

TEST(PrivateDir, CreatesAChainOwnerOnlyAndAcceptsItAgain) {
  TempDir dir;
  const fs::path target = dir / "run/quillet/socket";
  ASSERT_TRUE(create_private_dir(target).has_value());
  EXPECT_EQ(mode_of(target), 0700u);
  EXPECT_EQ(mode_of(dir / "run"), 0700u);
  EXPECT_TRUE(create_private_dir(target).has_value());
  EXPECT_TRUE(check_private_dir(target).has_value());
}

TEST(PrivateDir, RefusesWithoutRepairing) {
  TempDir dir;
  fs::create_directory(dir / "open");
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0750), 0);
  ASSERT_TRUE(create_private_dir(dir / "private").has_value());
  fs::create_directory_symlink(dir / "private", dir / "link");
  put(dir / "file", "");
  ASSERT_EQ(::chmod((dir / "file").c_str(), 0700), 0);

  struct Case {
    const char* name;
    PrivacyProblem problem;
    const char* message;
  } cases[] = {
      {"open", PrivacyProblem::GroupOrOtherAccess, "Accessible to group or others"},
      {"link", PrivacyProblem::WrongType, "Not a directory"},
      {"file", PrivacyProblem::WrongType, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Result<void> r : {check_private_dir(dir / c.name), create_private_dir(dir / c.name)}) {
      ASSERT_NE(problem_of(r), nullptr);
      EXPECT_EQ(*problem_of(r), c.problem);
      EXPECT_EQ(r.error().full_text(), c.message);
    }
  }
  EXPECT_EQ(mode_of(dir / "open"), 0750u);
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
}

TEST(PrivateDir, RefusesAForeignOwner) {
  TempDir dir;
  ASSERT_TRUE(create_private_dir(dir / "theirs").has_value());
  if (::chown((dir / "theirs").c_str(), ::geteuid() + 1, -1) != 0) GTEST_SKIP() << "cannot change owner";
  Result<void> r = check_private_dir(dir / "theirs");
  ASSERT_NE(problem_of(r), nullptr);
  EXPECT_EQ(*problem_of(r), PrivacyProblem::ForeignOwner);
  EXPECT_EQ(r.error().full_text(), "Not owned by the current user");
}

TEST(PrivateFile, ChecksTheOpenDescriptor) {
  TempDir dir;
  put(dir / "mine", "secret");
  ASSERT_EQ(::chmod((dir / "mine").c_str(), 0600), 0);
  UniqueFd fd = open_nofollow_regular(dir / "mine").value();
  EXPECT_TRUE(check_private_file(fd.get()).has_value());

  ASSERT_EQ(::fchmod(fd.get(), 0604), 0);
  Result<void> r = check_private_file(fd.get());
  ASSERT_NE(problem_of(r), nullptr);
  EXPECT_EQ(*problem_of(r), PrivacyProblem::GroupOrOtherAccess);

  ASSERT_EQ(::fchmod(fd.get(), 0600), 0);
  if (::fchown(fd.get(), ::geteuid() + 1, -1) == 0) {
    r = check_private_file(fd.get());
    ASSERT_NE(problem_of(r), nullptr);
    EXPECT_EQ(*problem_of(r), PrivacyProblem::ForeignOwner);
  }

  UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  r = check_private_file(folder.get());
  ASSERT_NE(problem_of(r), nullptr);
  EXPECT_EQ(*problem_of(r), PrivacyProblem::WrongType);
  EXPECT_EQ(r.error().full_text(), "Not a regular file");
}

// ---- safe opens ---------------------------------------------------------------------------------------------

TEST(OpenNofollowRegular, ReadsRegularFilesOnly) {
  TempDir dir;
  const std::string content = pattern_bytes(200000, 'r');
  fs::create_directory(dir / "real");
  put(dir / "real/file", content);
  fs::create_symlink(dir / "real/file", dir / "link");
  fs::create_directory_symlink(dir / "real", dir / "dirlink");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  EXPECT_EQ(read_regular_file(dir / "real/file").value(), content);
  // Only the last component must not be a link.
  EXPECT_EQ(read_regular_file(dir / "dirlink/file").value(), content);

  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"link", "Too many levels of symbolic links (os error 40)"},
      {"real", "Not a regular file"},
      {"fifo", "Not a regular file"},  // and does not block waiting for a writer
      {"missing", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> r = read_regular_file(dir / c.name);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().full_text(), c.message);
    EXPECT_EQ(r.error().find<NotRegularFile>() != nullptr, std::string_view(c.message) == "Not a regular file");
  }
}

TEST(FileTypeAt, OnlyAMissingEntryIsNothing) {
  TempDir dir;
  put(dir / "file", "x");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "gone", dir / "dangling");
  fs::create_symlink(dir / "loop", dir / "loop");

  struct Case {
    const char* name;
    bool follow_links;
    std::optional<mode_t> type;  // none: nothing there
    bool regular;
  } cases[] = {
      {"file", false, S_IFREG, true},
      {"link", false, S_IFLNK, false},
      {"link", true, S_IFREG, true},
      {"dangling", false, S_IFLNK, false},
      {"dangling", true, std::nullopt, false},
      {".", false, S_IFDIR, false},
      {"missing", false, std::nullopt, false},
      {"file/below", true, std::nullopt, false},  // under something that is not a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << (c.follow_links ? " followed" : ""));
    EXPECT_EQ(file_type_at(dir / c.name, c.follow_links).value(), c.type);
    EXPECT_EQ(is_regular_file_at(dir / c.name, c.follow_links).value(), c.regular);
  }

  // A failure to look other than a missing entry is an error that names the path, never "nothing there".
  const Result<std::optional<mode_t>> looped = file_type_at(dir / "loop", true);
  ASSERT_FALSE(looped.has_value());
  EXPECT_EQ(looped.error().full_text(), (dir / "loop").string() + ": Too many levels of symbolic links (os error 40)");
  EXPECT_FALSE(is_regular_file_at(dir / "loop", true).has_value());
}

// ---- reads on a descriptor ----------------------------------------------------------------------------------

TEST(ReadToEnd, ReadsFromTheOffsetInPiecesAndStopsAtTheFirstFailure) {
  TempDir dir;
  const std::string content = pattern_bytes(200000, 'd');
  put(dir / "file", content);
  const UniqueFd fd = open_nofollow_regular(dir / "file").value();
  ASSERT_EQ(::lseek(fd.get(), 1000, SEEK_SET), 1000);
  EXPECT_EQ(read_to_end(fd.get()).value(), content.substr(1000));

  ASSERT_EQ(::lseek(fd.get(), 0, SEEK_SET), 0);
  std::string seen;
  int calls = 0;
  Result<void> stopped = read_to_end(fd.get(), [&](std::string_view piece) -> Result<void> {
    seen.append(piece);
    if (++calls == 2) return fail("enough");
    return {};
  });
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().message(), "enough");
  EXPECT_EQ(calls, 2);
  EXPECT_LT(seen.size(), content.size());
  EXPECT_EQ(seen, content.substr(0, seen.size()));
}

TEST(EpochNanosecondsText, ExactDecimalOrTheFault) {
  struct Case {
    struct timespec time;
    const char* text;
  } cases[] = {
      {{0, 0}, "0"},
      {{0, 5}, "5"},
      {{1, 5}, "1000000005"},
      {{1700000000, 123456789}, "1700000000123456789"},
      {{10000000000, 999999999}, "10000000000999999999"},  // beyond 64 bits as one product
      {{1, -1}, "invalid timestamp"},
      {{1, 1000000000}, "invalid timestamp"},
      {{-1, 0}, "modification time is before the Unix epoch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::string> text = epoch_nanoseconds_text(c.time);
    EXPECT_EQ(text ? *text : text.error().message(), c.text);
  }
}

// ---- NamedTempFile ------------------------------------------------------------------------------------------

TEST(NamedTempFile, IsPrivateAndRemovedWhenDropped) {
  TempDir dir;
  fs::path path;
  {
    NamedTempFile temp = NamedTempFile::create_in(dir.path()).value();
    path = temp.path();
    const std::string name = path.filename().string();
    ASSERT_EQ(name.size(), 10u) << name;
    EXPECT_TRUE(name.starts_with(".tmp")) << name;
    EXPECT_TRUE(std::all_of(name.begin() + 4, name.end(), [](char c) { return std::isalnum(c); })) << name;
    EXPECT_EQ(path.parent_path(), dir.path());
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(::write(temp.fd(), "data", 4), 4);
    EXPECT_EQ(slurp(path), "data");
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

TEST(NamedTempFile, PersistsOnlyOntoAFreeName) {
  TempDir dir;
  put(dir / "taken", "first");
  fs::path left_behind;
  {
    NamedTempFile temp = NamedTempFile::create_in(dir.path()).value();
    ASSERT_EQ(::write(temp.fd(), "second", 6), 6);
    Result<void> r = temp.persist_noreplace(dir / "taken");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().full_text(), "failed to persist temporary file: File exists (os error 17)");
    EXPECT_EQ(os_code(r.error()), EEXIST);
    EXPECT_EQ(slurp(dir / "taken"), "first");
    left_behind = temp.path();
    EXPECT_TRUE(fs::exists(left_behind));

    ASSERT_TRUE(temp.persist_noreplace(dir / "free").has_value());
    EXPECT_EQ(temp.path(), dir / "free");
  }
  EXPECT_EQ(slurp(dir / "free"), "second");
  EXPECT_FALSE(fs::exists(left_behind));
  EXPECT_THAT(temp_names(dir.path()), IsEmpty());
}

TEST(NamedTempFile, MissingDirectoryIsTheSystemError) {
  TempDir dir;
  Result<NamedTempFile> r = NamedTempFile::create_in(dir / "missing");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(os_code(r.error()), ENOENT);
}

// ---- FileLock -----------------------------------------------------------------------------------------------

TEST(FileLock, ExcludesASecondHolderUntilReleased) {
  TempDir dir;
  const fs::path path = dir / "store.lock";
  {
    FileLock held = FileLock::try_acquire(path).value();
    EXPECT_EQ(mode_of(path), 0600u);
    Result<FileLock> second = FileLock::try_acquire(path);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(os_code(second.error()), EWOULDBLOCK);
  }
  EXPECT_TRUE(FileLock::try_acquire(path).has_value());
}

TEST(FileLock, BlockingAcquireWaitsForTheHolder) {
  TempDir dir;
  const fs::path path = dir / "store.lock";
  std::optional<FileLock> held(FileLock::acquire(path).value());
  std::atomic<bool> released{false};
  std::atomic<bool> acquired_after_release{false};
  std::latch acquiring(1);
  std::thread waiter([&] {
    acquiring.count_down();
    Result<FileLock> lock = FileLock::acquire(path);
    acquired_after_release = lock.has_value() && released.load();
  });
  acquiring.wait();  // the waiter is on its way into the lock; the check below holds whatever the timing
  released = true;
  held.reset();
  waiter.join();
  EXPECT_TRUE(acquired_after_release);
}

TEST(FileLock, RefusesALockPathThatIsNotARegularFile) {
  TempDir dir;
  fs::create_symlink(dir / "target", dir / "link.lock");
  fs::create_directory(dir / "dir.lock");
  for (const char* name : {"link.lock", "dir.lock"}) {
    Result<FileLock> r = FileLock::acquire(dir / name);
    ASSERT_FALSE(r.has_value()) << name;
    EXPECT_EQ(r.error().full_text(), "Lock path is not a regular file") << name;
  }
  EXPECT_FALSE(fs::exists(dir / "target"));
}

TEST(FileLock, EachFailureNamesItsStep) {
  TempDir dir;
  fs::create_directory(dir / "dir.lock");
  FileLock held = FileLock::try_acquire(dir / "held.lock").value();
  struct Case {
    const char* name;
    fs::path path;
    LockStep step;
    const char* message;
    int os;
  };
  const Case cases[] = {
      {"not a regular file", dir / "dir.lock", LockStep::Check, "Lock path is not a regular file", 0},
      {"folder missing", dir / "missing" / "x.lock", LockStep::Open, "Cannot open the lock file", ENOENT},
      {"held elsewhere", dir / "held.lock", LockStep::Lock, "Cannot take the lock", EWOULDBLOCK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<FileLock> r = FileLock::try_acquire(c.path);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
    ASSERT_NE(r.error().find<LockStep>(), nullptr);
    EXPECT_EQ(*r.error().find<LockStep>(), c.step);
    EXPECT_EQ(os_code(r.error()), c.os);
  }
}

TEST(FileLock, AChildProcessDoesNotKeepTheLock) {
  TempDir dir;
  const fs::path path = dir / "store.lock";
  std::optional<FileLock> held(FileLock::acquire(path).value());
  pid_t child = 0;
  char sleep_name[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleep_name, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  held.reset();
  Result<FileLock> again = FileLock::try_acquire(path);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(again.has_value()) << again.error().full_text();
}

}  // namespace
}  // namespace quillet::core
