// Where memo attachment files live: one flat directory, decided afresh on every call from the attachment file
// generation that start-up installs and the data folder (core/paths.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillet::memo_files {

// The attachment file generation of this installation, with the data directory it was read in.
struct FileGeneration {
  std::filesystem::path data_dir;
  std::string generation;

  bool operator==(const FileGeneration&) const = default;
};

// Stores the pair in the process-wide slot (under its write lock), replacing any earlier one. Start-up calls
// it once, before any memo file is touched.
void install_file_generation(FileGeneration generation);
// The installed pair, read under the slot's read lock; none when nothing was installed.
std::optional<FileGeneration> installed_file_generation();

// The memo files directory; the first rule that applies wins:
//  1. an installed generation whose data directory equals the current one (component by component): the data
//     directory joined with "file-generations" and the generation text;
//  2. with the data-directory override set: the override joined with "files";
//  3. with a known home folder: "Documents/Quillet/files" under it, created with its missing parents (each
//     0700) when nothing is there yet; an existing folder is taken as it is; when that creation fails, rule 4;
//  4. "memo_files" under the data directory.
// Only rule 3 creates anything. Never fails; callable from any thread.
std::filesystem::path memo_files_root();

// "memo_files" under `data_dir`: rule 4 above, and the folder where older versions kept every attachment.
std::filesystem::path data_dir_memo_files(const std::filesystem::path& data_dir);

}  // namespace quillet::memo_files
