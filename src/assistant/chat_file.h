// The assistant's chat files in the document store, and the resolution of relative assistant paths.
//
// A chat lies in `assistant/chats/<chat id>.json` below the document store's folder (documents::
// document_store_dir()); the chat id is a UUID in canonical form (36 characters, lower-case, hyphenated 8-4-4-4-12)
// and equals the id inside the file. The file holds one compact JSON object `Chat` {id, title, created_at,
// updated_at, turns}, each turn {id, text, created_at, report_id, job_id}; every member is required, and every
// member but `turns` is a string.
//
// Some failures carry an ApiError (core::find_api_error), the others are plain messages:
//   "Invalid assistant path"                plain
//   "Invalid assistant storage path"        FORBIDDEN, not retryable, details null (a symbolic link)
//   "Invalid assistant storage directory"   plain
//   "Invalid assistant storage file"        plain
//   "Invalid chat identity"                 INVALID_ARGUMENT, not retryable, details null
//   "Chat not found"                        NOT_FOUND, not retryable, details null
//   "Invalid chat file"                     plain
//   "Chat identity mismatch"                plain
// System errors and the decoder's messages are passed on as they are. Reads take no lock: the document store
// replaces a file whole. Any thread may call.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::assistant {

// One message of the user, and the agent run that answers it.
struct ChatTurn {
  std::string id;
  std::string text;
  std::string created_at;
  std::string report_id;  // the agent report that holds the answer
  std::string job_id;
  bool operator==(const ChatTurn&) const = default;
};
const core::json::RecordSpec& describe(const ChatTurn*);

struct Chat {
  std::string id;
  std::string title;
  std::string created_at;
  std::string updated_at;
  std::vector<ChatTurn> turns;  // oldest first
  bool operator==(const Chat&) const = default;
};
const core::json::RecordSpec& describe(const Chat*);

// The absolute path of a "/"-separated path relative to the document store's folder. Empty components and "."
// components after the first are dropped; no component left gives the folder itself. Then, component by
// component, the first failing check decides: a path beginning with "/" or ".", or holding a "..", is refused
// with "Invalid assistant path"; each entry is looked at without following links, and a missing one passes (so
// does everything below it); a symbolic link is "Invalid assistant storage path"; an entry that is neither a
// folder nor a regular file is "Invalid assistant storage file"; an entry that is not the last and is not a
// folder is "Invalid assistant storage directory".
core::Result<std::filesystem::path> resolve_assistant_path(std::string_view relative);

// "assistant/chats/<chat id>.json" after checking the id ("Invalid chat identity" unless it is a canonical UUID)
// and resolving the path (its refusals returned).
core::Result<std::string> chat_file_path(std::string_view chat_id);

// The chat of that id with its turns in order. "Chat not found" when there is no file; "Invalid chat file" when
// something else than a regular file is there; the decoder's message when the file is not a chat (members read
// in file order; a missing, unknown or repeated member, a member of the wrong type and anything but white space
// after the object are refused); "Chat identity mismatch" when the file holds another chat's id.
core::Result<Chat> read_chat_file(std::string_view chat_id);

}  // namespace quillet::assistant
