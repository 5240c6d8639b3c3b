// Listing one folder of the document store's retained areas (Trash, previous versions, drafts, conflict copies)
// with each entry's type, and the names that the store's own atomic writes leave behind after a crash.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::documents {

// The type of a listed entry, never following a symbolic link.
enum class StoreEntryType { regular, directory, link, other };

struct StoreEntry {
  std::string name;  // the file name's bytes as the folder holds them
  StoreEntryType type = StoreEntryType::other;
};

// The entries of `dir` in the order the file system gives them, without "." and "..". The type comes from the
// listing, or from the entry's own metadata read without following a link when the listing gives none. Failing
// to open the folder, to read an entry or to look at one is returned as the system's error.
core::Result<std::vector<StoreEntry>> list_store_entries(const std::filesystem::path& dir);

// True for the names of the temporary files that the store's atomic writes place beside their target
// (".qlt-<uuid>.tmp"): a crash between writing and renaming leaves one behind, and listings skip it.
bool is_store_temporary_name(std::string_view name);

}  // namespace quillet::documents
