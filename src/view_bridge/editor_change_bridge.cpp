#include "view_bridge/editor_change_bridge.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "application_api_types/editor/editor_bridge.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

namespace types = application_api_types;

namespace {

struct ChangeAnnouncement {
  Clock::time_point made_at;
  std::string view_id;
  ChangeAnnouncementFlags flags;
};

struct ChangeAnnouncements {
  std::mutex mutex;
  std::map<std::string, ChangeAnnouncement, std::less<>> entries;
};

ChangeAnnouncements& change_announcements() {
  static ChangeAnnouncements registry;
  return registry;
}

bool deliveries_repeat_a_scope(const std::vector<types::EditorScopeDelivery>& deliveries) {
  std::set<types::EditorScope> seen;
  return std::ranges::any_of(deliveries, [&](const auto& d) { return !seen.insert(d.scope).second; });
}

bool any_delivery_with(const std::vector<types::EditorScopeDelivery>& deliveries,
                       types::EditorScopeDeliveryStatus status) {
  return std::ranges::any_of(deliveries, [&](const auto& d) { return d.status == status; });
}

}  // namespace

void record_change_announcement(std::string_view operation_id, std::string_view view_id, Clock::time_point made_at) {
  auto& registry = change_announcements();
  std::lock_guard guard(registry.mutex);
  registry.entries.insert_or_assign(std::string(operation_id), ChangeAnnouncement{made_at, std::string(view_id), {}});
}

std::optional<ChangeAnnouncementFlags> change_announcement_flags(std::string_view operation_id) {
  auto& registry = change_announcements();
  std::lock_guard guard(registry.mutex);
  auto it = registry.entries.find(operation_id);
  if (it == registry.entries.end()) return std::nullopt;
  return it->second.flags;
}

void forget_change_announcement(std::string_view operation_id) {
  auto& registry = change_announcements();
  std::lock_guard guard(registry.mutex);
  if (auto it = registry.entries.find(operation_id); it != registry.entries.end()) registry.entries.erase(it);
}

bool is_change_operation_id(std::string_view operation_id) {
  if (operation_id.starts_with("editor:")) operation_id.remove_prefix(7);
  return operation_id.size() == 64 && std::ranges::all_of(operation_id, core::is_ascii_hex_digit);
}

core::Result<void> automation_editor_changed_response(std::string_view calling_label, const nlohmann::json& ack,
                                                      Clock::time_point now) {
  auto decoded = core::json::decode_value<types::EditorChangedAcknowledgement>(ack);
  if (!decoded) return core::fail(decoded.error().message);
  if (attached_view_id(calling_label) != decoded->view_id) return core::fail("Editor session expired");
  if (!is_change_operation_id(decoded->operation_id) || deliveries_repeat_a_scope(decoded->deliveries)) {
    return core::fail("Invalid editor acknowledgement");
  }
  auto& registry = change_announcements();
  std::lock_guard guard(registry.mutex);
  auto it = registry.entries.find(decoded->operation_id);
  if (it == registry.entries.end()) return {};
  ChangeAnnouncement& announcement = it->second;
  if (now - announcement.made_at < kChangeAcknowledgementWindow) {
    if (announcement.view_id != decoded->view_id) return {};
    if (!decoded->available) announcement.flags.unavailable = true;
    if (any_delivery_with(decoded->deliveries, types::EditorScopeDeliveryStatus::Applied)) {
      announcement.flags.applied = true;
    }
    if (any_delivery_with(decoded->deliveries, types::EditorScopeDeliveryStatus::EditorConflictPreserved)) {
      announcement.flags.conflict_preserved = true;
    }
  } else if (!announcement.view_id.empty()) {
    announcement.flags.unavailable = true;
  }
  return {};
}

}  // namespace quillet::view_bridge
