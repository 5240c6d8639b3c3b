#include "application_api/reads/read_services.h"

#include <mutex>
#include <utility>

namespace quillet::application_api::reads {

namespace {

std::mutex& services_mutex() {
  static std::mutex mutex;
  return mutex;
}

ReadServices& installed_services() {
  static ReadServices services;
  return services;
}

}  // namespace

void install_read_services(ReadServices services) {
  std::lock_guard lock(services_mutex());
  installed_services() = std::move(services);
}

ReadServices read_services() {
  ReadServices services;
  {
    std::lock_guard lock(services_mutex());
    services = installed_services();
  }
  if (!services.editor_sessions_all_attached) services.editor_sessions_all_attached = [] { return false; };
  if (!services.load_operation_record)
    services.load_operation_record = [](std::string_view) -> core::Result<std::optional<StoredOperationRecord>> {
      return std::nullopt;
    };
  if (!services.editor_delivery_state)
    services.editor_delivery_state = [](std::string_view) { return std::string("unknown_after_restart"); };
  if (!services.current_move_status)
    services.current_move_status = [](std::string_view) -> core::Result<nlohmann::json> {
      return std::unexpected(core::Error("Move not found"));
    };
  return services;
}

}  // namespace quillet::application_api::reads
