#include "documents/assets/attachment_entries.h"

#include <nlohmann/json.hpp>

#include "core/json/members.h"
#include "core/text.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

// The member `key` of an object; a missing member, or a value that is no object, reads as null.
const json& member_or_null(const json& object, std::string_view key) {
  static const json null_value;
  const json* found = core::json::find_member(object, key);
  return found != nullptr ? *found : null_value;
}

}  // namespace

const json* find_matching_file_entry(const json& entries, const json& entry) {
  if (!entries.is_array()) return nullptr;
  const json& id = member_or_null(entry, "id");
  const json& filename = member_or_null(entry, "filename");
  for (const json& candidate : entries) {
    if (candidate.is_object() && member_or_null(candidate, "id") == id &&
        member_or_null(candidate, "filename") == filename) {
      return &candidate;
    }
  }
  return nullptr;
}

core::Result<const json*> require_reviewed_file_entry(const json& entries, const json& entry) {
  const json* found = find_matching_file_entry(entries, entry);
  if (found == nullptr) return core::fail("Reviewed attachment projection changed");
  return found;
}

void record_previous_asset(PreviousAssets& previous, std::string_view filename, const json& entry) {
  if (previous.contains(filename)) return;
  const std::string* asset = core::json::find_string_member(entry, "asset");
  previous.emplace(std::string(filename), asset != nullptr ? std::optional<std::string>(*asset) : std::nullopt);
}

core::Error with_capture_context(core::Error failure, std::string_view filename) {
  return std::move(failure).wrap(core::concat({"Cannot capture attachment ", filename}));
}

}  // namespace quillet::documents
