// The system calls through which the atomic file writers reach the file system, gathered in one table so that
// tests can make any step fail (fault injection) and observe the order of the calls.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>

namespace quillet::core::internal {

struct FileSyscalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*close)(int fd);
};

// The table in use. Tests replace entries while no other thread writes files and put the defaults back after.
FileSyscalls& file_syscalls();
// The real system calls.
FileSyscalls default_file_syscalls();

// The process-wide counter that numbers the temporary files of write_private_file.
std::atomic<std::uint64_t>& private_temp_counter();

}  // namespace quillet::core::internal
