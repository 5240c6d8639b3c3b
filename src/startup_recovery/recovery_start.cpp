#include "startup_recovery/recovery_start.h"

#include <memory>

#include "core/json/write.h"
#include "core/log.h"
#include "platform/shell.h"

namespace quillet::startup_recovery {

std::string startup_error_script(std::string_view failure_text) {
  std::string script = "window.__QUILLET_STARTUP_ERROR__ = ";
  core::json::append_escaped(script, failure_text);
  script += ';';
  return script;
}

core::Result<void> enter_storage_recovery(platform::App& app, const core::Error& storage_error) {
  const std::string failure_text = storage_error.full_text();
  QUILLET_LOG_ERROR("quillet::startup_recovery", "Storage initialization failed").field("error", failure_text);
  app.manage<StartupErrorState>(std::make_shared<StartupErrorState>(StartupErrorState{failure_text}));
  auto window = app.build_window(platform::WindowOptions{
      .label = "main",
      .page = "index.html",
      .title = "Velmora \u2014 Recovery",
      .initialization_scripts = {startup_error_script(failure_text)},
  });
  if (!window) return core::fail(std::move(window).error());
  return {};
}

}  // namespace quillet::startup_recovery
