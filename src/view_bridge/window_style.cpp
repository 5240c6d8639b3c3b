#include "view_bridge/window_style.h"

#include <utility>

#include "platform/shell.h"

namespace quillet::view_bridge {

void apply_rounded_window_style(platform::App& app, std::shared_ptr<platform::Window> window) {
  (void)app.run_on_main_thread(
      [window = std::move(window)] { (void)window->set_rounded_transparent_style(kRoundedWindowCornerRadius); });
}

}  // namespace quillet::view_bridge
