// The logical folder tree as the API reports it: one folder, an entry of a folder, and a child with its version
// and title.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// One folder. `name` is none for a folder stored without one (the root); `parent_folder_id` is none at the top
// of the tree. Both are always written. Closed.
struct FolderSnapshot {
  std::string folder_id;
  std::string revision;
  std::optional<std::string> name;
  bool show_as_single = false;
  std::optional<std::string> parent_folder_id;
  core::json::Size child_count = 0;  // direct children
  bool system_root = false;
  bool operator==(const FolderSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const FolderSnapshot*);

struct MemoFolderItem {
  std::string memo_id;
  bool operator==(const MemoFolderItem&) const = default;
};
struct FolderFolderItem {
  std::string folder_id;
  bool operator==(const FolderFolderItem&) const = default;
};
const core::json::RecordSpec& describe(const MemoFolderItem*);
const core::json::RecordSpec& describe(const FolderFolderItem*);

// An entry of a folder, tagged by `kind`: "memo" or "folder". Closed.
using FolderItem = std::variant<MemoFolderItem, FolderFolderItem>;
const core::json::TaggedSpec& describe(const FolderItem*);

// A child of a folder with the child's revision; `title` is none when the child has none. Closed.
struct FolderChild {
  FolderItem item;
  std::string revision;
  std::optional<std::string> title;
  bool operator==(const FolderChild&) const = default;
};
const core::json::RecordSpec& describe(const FolderChild*);

}  // namespace quillet::application_api_types
