#include "assistant/chat_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/api_error.h"
#include "core/files.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/store/paths.h"

namespace quillet::assistant {

namespace {

namespace fs = std::filesystem;
namespace json = core::json;

// The components of a relative path that the checks look at: empty ones and "." after the first dropped.
std::vector<std::string_view> path_components(std::string_view relative) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view component = relative.substr(start, end - start);
    const bool first = start == 0;
    // A leading "/" is kept as an empty first component, so that the checks refuse it as a root.
    if (first || (!component.empty() && component != ".")) components.push_back(component);
    start = end + 1;
  }
  if (components.size() == 1 && components.front().empty()) components.clear();
  return components;
}

}  // namespace

const json::RecordSpec& describe(const ChatTurn*) {
  using T = ChatTurn;
  static const auto spec = json::record<T>("Turn", json::closed)
                               .field<&T::id>("id")
                               .field<&T::text>("text")
                               .field<&T::created_at>("created_at")
                               .field<&T::report_id>("report_id")
                               .field<&T::job_id>("job_id")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const Chat*) {
  using T = Chat;
  static const auto spec = json::record<T>("Chat", json::closed)
                               .field<&T::id>("id")
                               .field<&T::title>("title")
                               .field<&T::created_at>("created_at")
                               .field<&T::updated_at>("updated_at")
                               .field<&T::turns>("turns")
                               .build();
  return spec;
}

core::Result<fs::path> resolve_assistant_path(std::string_view relative) {
  fs::path path = documents::document_store_dir();
  const std::vector<std::string_view> components = path_components(relative);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    if (component.empty() || component == "." || component == "..") return core::fail("Invalid assistant path");
    path /= fs::path(std::string(component));
    const std::optional<mode_t> type = QUILLET_TRY(core::file_type_at(path, false));
    if (!type) continue;
    if (S_ISLNK(*type)) return core::api_failure(core::ErrorCode::Forbidden, "Invalid assistant storage path");
    if (!S_ISDIR(*type) && !S_ISREG(*type)) return core::fail("Invalid assistant storage file");
    if (i + 1 < components.size() && !S_ISDIR(*type)) return core::fail("Invalid assistant storage directory");
  }
  return path;
}

core::Result<std::string> chat_file_path(std::string_view chat_id) {
  if (!core::Uuid::parse_canonical(chat_id)) {
    return core::api_failure(core::ErrorCode::InvalidArgument, "Invalid chat identity");
  }
  std::string relative = core::concat({"assistant/chats/", chat_id, ".json"});
  QUILLET_TRY(resolve_assistant_path(relative));
  return relative;
}

core::Result<Chat> read_chat_file(std::string_view chat_id) {
  const fs::path path = QUILLET_TRY(resolve_assistant_path(QUILLET_TRY(chat_file_path(chat_id))));
  const std::optional<mode_t> type = QUILLET_TRY(core::file_type_at(path, false));
  if (!type) return core::api_failure(core::ErrorCode::NotFound, "Chat not found");
  if (!S_ISREG(*type)) return core::fail("Invalid chat file");
  // Opened without following a link and kept only as a regular file, in case the entry was replaced meanwhile.
  auto bytes = core::read_regular_file(path);
  if (!bytes) {
    if (bytes.error().find<core::NotRegularFile>() != nullptr) return core::fail("Invalid chat file");
    return core::fail(std::move(bytes).error());
  }
  auto chat = json::decode_text<Chat>(*bytes);
  if (!chat) return core::fail(std::move(chat.error().message));
  if (chat->id != chat_id) return core::fail("Chat identity mismatch");
  return std::move(*chat);
}

}  // namespace quillet::assistant
