// Byte sources that pass every byte through unchanged and feed the same bytes, in order, to a running SHA-256, so
// that a stored file is read once and its digest is ready the moment parsing ends. The comparison with the
// recorded digest (and size) and the error texts of a mismatch belong to the callers.
//
// Both readers own their source and release it when dropped. Neither is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/crypto.h"
#include "core/error.h"
#include "core/files.h"

namespace quillet::core {

// A source of bytes: fills up to `size` bytes of `buffer` and returns how many it delivered, 0 at the end.
using ByteSource = std::move_only_function<Result<std::size_t>(char* buffer, std::size_t size)>;

// The reader of one backup archive entry: digests and counts what the entry's stream delivers.
class BackupEntryDigestReader {
 public:
  explicit BackupEntryDigestReader(ByteSource entry) : entry_(std::move(entry)) {}

  // Reads from the entry into `buffer`. A failure of the entry is returned unchanged, and nothing is digested or
  // counted. The delivered bytes are digested, then counted; a count that would pass 2^64 - 1 fails with "Backup
  // entry size overflow" and stays as it was (the bytes of that read are already digested).
  Result<std::size_t> read(char* buffer, std::size_t size);
  // All bytes delivered so far.
  std::uint64_t bytes_read() const { return bytes_read_; }
  // The SHA-256 of everything delivered; taken once, after the last read.
  Sha256Digest finish() { return sha_.finish(); }

 private:
  ByteSource entry_;
  Sha256 sha_;
  std::uint64_t bytes_read_ = 0;
};

// The reader of a retained call-input file: digests what the file delivers, keeping no count.
class CallInputDigestReader {
 public:
  explicit CallInputDigestReader(UniqueFd file) : file_(std::move(file)) {}

  // Reads from the file's offset into `buffer` (an interrupted read is repeated); a read failure is the system's
  // error, and nothing is digested.
  Result<std::size_t> read(char* buffer, std::size_t size);
  // The SHA-256 of everything delivered; taken once, after the last read.
  Sha256Digest finish() { return sha_.finish(); }

 private:
  UniqueFd file_;
  Sha256 sha_;
};

}  // namespace quillet::core
