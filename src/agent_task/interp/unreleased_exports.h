// Picks, from the exports an agent run has observed, those whose release is still outstanding.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace quillet::agent_task::interp {

using Json = nlohmann::json;

// The call that releases an export.
struct ExportReleaseCall {
  std::string_view tool_name;  // "assistant_export_release" or "exports_release"
  Json arguments;
  bool operator==(const ExportReleaseCall&) const = default;
};

// The members of `owner_arguments` (an object) with "export_id" set to `export_id`, through
// "assistant_export_release" when the owner arguments have a member, else through "exports_release".
ExportReleaseCall export_release_call(std::string_view export_id, const Json& owner_arguments);

// Whether the run's acknowledged call history already holds this very call (the history gives advice for it).
using AcknowledgedCallCheck = std::function<bool(std::string_view tool_name, const Json& arguments)>;

// A consuming walk over observed exports in ascending byte order of identity. `Entry` has a JSON object
// `owner_arguments`: empty for an export observed through the export operations, "chat_id" and "message_id" for
// one an assistant reply owns. The excluded identities and the check must outlive the walk.
template <class Entry>
class UnreleasedExportWalk {
 public:
  UnreleasedExportWalk(std::map<std::string, Entry> observed, const std::set<std::string, std::less<>>& excluded,
                       AcknowledgedCallCheck acknowledged)
      : observed_(std::move(observed)), excluded_(excluded), acknowledged_(std::move(acknowledged)) {}

  // The next entry neither excluded nor already released, with its identity; none when the map is exhausted.
  // Entries passed over are discarded.
  std::optional<std::pair<std::string, Entry>> next() {
    while (!observed_.empty()) {
      auto node = observed_.extract(observed_.begin());
      if (excluded_.contains(node.key())) continue;
      const ExportReleaseCall release = export_release_call(node.key(), node.mapped().owner_arguments);
      if (acknowledged_(release.tool_name, release.arguments)) continue;
      return std::pair<std::string, Entry>{std::move(node.key()), std::move(node.mapped())};
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, Entry> observed_;
  const std::set<std::string, std::less<>>& excluded_;
  AcknowledgedCallCheck acknowledged_;
};

}  // namespace quillet::agent_task::interp
