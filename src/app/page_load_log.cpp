#include "app/page_load_log.h"

#include "core/log.h"
#include "platform/shell.h"

namespace quillet::app {

void log_main_webview_page_load(platform::Window& webview, const platform::PageLoad& load) {
  log_main_webview_page_load_with(core::log::installed_logger(), webview, load);
}

void log_main_webview_page_load_with(core::log::Logger* logger, platform::Window& /*webview*/,
                                     const platform::PageLoad& load) {
  QUILLET_LOG_WITH(logger, core::log::Level::Info, "quillet::app", "Main webview page load")
      .field("event", platform::page_load_phase_name(load.phase));
}

}  // namespace quillet::app
