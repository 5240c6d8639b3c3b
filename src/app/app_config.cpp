#include "app/app_config.h"

#include "app/tray.h"

namespace quillet::app {

platform::AppConfig application_config() {
  // The program's own picture (the idle tray image) is its default window icon, which the About panel shows and
  // the tray falls back to.
  return platform::AppConfig{
      .product_name = kProductName,
      .version = kVersion,
      .identifier = kBundleIdentifier,
      .default_window_icon = tray_icon_image(false),
  };
}

}  // namespace quillet::app
