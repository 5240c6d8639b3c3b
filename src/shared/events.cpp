#include "shared/events.h"

#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "platform/shell.h"

namespace quillet::shared {

core::Result<void> emit_event_to_webviews(platform::App& app, std::string_view name) {
  return app.emit(name, "null");
}

core::Result<void> emit_event_to_webviews(platform::App& app, std::string_view name, const nlohmann::json& payload) {
  // The payload text is built once, whatever the number of web views.
  return app.emit(name, core::json::write_compact(payload));
}

}  // namespace quillet::shared
