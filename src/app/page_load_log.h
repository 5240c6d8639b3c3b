// The page-load handler of the main window's web view: it writes each load's start and finish to the log, and
// does nothing else.
#pragma once

namespace quillet::core::log {
class Logger;
}

namespace quillet::platform {
class Window;
struct PageLoad;
}  // namespace quillet::platform

namespace quillet::app {

// Writes one INFO record with target "quillet::app", the message "Main webview page load" and the field
// `event`, the phase ("Started" or "Finished"), when the log filter enables it. Attached by the setup step as
// the main window's page-load handler; logs through the installed logger, or through `logger` in the second
// form (nothing when it is null).
void log_main_webview_page_load(platform::Window& webview, const platform::PageLoad& load);
void log_main_webview_page_load_with(core::log::Logger* logger, platform::Window& webview,
                                     const platform::PageLoad& load);

}  // namespace quillet::app
