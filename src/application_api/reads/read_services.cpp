#include "application_api/reads/read_services.h"

#include "application_api/operation_receipts.h"
#include "core/json/codec_io.h"

#include <mutex>
#include <optional>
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

// The receipt file under the document store, as the receipt reads use it.
core::Result<std::optional<StoredOperationRecord>> load_stored_operation_record(std::string_view receipt_id) {
  auto record = QUILLET_TRY(load_operation_record(receipt_id));
  if (!record) return std::nullopt;
  std::optional<nlohmann::json> original_request;
  if (record->original_request) original_request = core::json::to_value(*record->original_request);
  return StoredOperationRecord{.client_id = std::move(record->receipt.client_id),
                               .result = std::move(record->receipt.result),
                               .original_request = std::move(original_request)};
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
  if (!services.load_operation_record) services.load_operation_record = &load_stored_operation_record;
  if (!services.editor_delivery_state)
    services.editor_delivery_state = [](std::string_view) { return std::string("unknown_after_restart"); };
  if (!services.current_move_status)
    services.current_move_status = [](std::string_view) -> core::Result<nlohmann::json> {
      return std::unexpected(core::Error("Move not found"));
    };
  return services;
}

}  // namespace quillet::application_api::reads
