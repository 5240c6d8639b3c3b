// The reads of the logical folder tree: a page of folders (`folders.list`), one folder (`folders.get`) and the
// ordered entries of one folder (`folders.contents`), with their requests. "group_root" names the virtual top
// level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/folders/folder_records.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Closed. The paging range is the operation's check; any limit passes here.
struct FolderPageRequest {
  std::optional<std::string> parent_folder_id;
  std::optional<std::string> query;  // name filter
  core::json::Size limit = 50;
  std::optional<std::string> cursor;  // `next_cursor` of the previous page
  bool operator==(const FolderPageRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderPageRequest*);

// Closed.
struct FolderRequest {
  std::string folder_id;
  bool operator==(const FolderRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderRequest*);

// Closed.
struct FolderContentsRequest {
  std::string folder_id;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const FolderContentsRequest&) const = default;
};
const core::json::RecordSpec& describe(const FolderContentsRequest*);

// Open: readers admit members it does not declare.
struct FolderPage {
  std::vector<FolderSnapshot> items;
  std::optional<std::string> next_cursor;
  bool operator==(const FolderPage&) const = default;
};
const core::json::RecordSpec& describe(const FolderPage*);

// Open.
struct FolderContents {
  FolderSnapshot folder;
  std::vector<FolderChild> items;
  std::optional<std::string> next_cursor;
  bool operator==(const FolderContents&) const = default;
};
const core::json::RecordSpec& describe(const FolderContents*);

}  // namespace quillet::application_api_types
