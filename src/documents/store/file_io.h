// File access of the document store: owner-only folders and files, reads with a size bound, flushes of folders,
// and the one rule of which failures mean "not there".
//
// Every file the store writes is readable by its owner only (0600) and every folder it creates is 0700; folders
// that exist already keep their modes. Reads never follow a symbolic link at the last component and refuse files
// larger than kMaxStoreFileBytes, since other devices and people fill the folders the store reads. All
// functions may run on any thread and keep no state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::documents {

// The largest file the store reads into memory.
inline constexpr std::uint64_t kMaxStoreFileBytes = 256ull * 1024 * 1024;

// True when the error says the path is absent: ENOENT, or ENOTDIR for a parent that is not a folder. Every other
// failure (no permission, an input/output error, ...) is a real error and never means "nothing there".
bool is_missing_path_error(const core::Error& error);

// Whether something exists at `path`, following symbolic links: false when absent (is_missing_path_error), an
// error for every other failure of the metadata read.
core::Result<bool> store_entry_exists(const std::filesystem::path& path);

// Creates `dir` and its missing ancestors with mode 0700; folders that exist keep their modes. Something other
// than a folder in the way fails with the system's error.
core::Result<void> create_store_dirs(const std::filesystem::path& dir);

// Replaces the file at `path` with `bytes` through a flushed temporary file renamed into place, owner-only
// (0600), creating missing parent folders with create_store_dirs; the folder is flushed afterwards. A path
// without a parent fails with "File has no parent".
core::Result<void> write_store_file(const std::filesystem::path& path, std::string_view bytes);

// The whole content of the regular file at `path`, opened without following a symbolic link. A file larger than
// kMaxStoreFileBytes fails with "Document store file exceeds the size limit"; anything but a regular file with
// "Invalid document file"; system failures come back as the system's error.
core::Result<std::string> read_store_file(const std::filesystem::path& path);

// Opens the folder for reading and flushes it to stable storage, repeating an interrupted flush.
core::Result<void> flush_store_dir(const std::filesystem::path& dir);

}  // namespace quillet::documents
