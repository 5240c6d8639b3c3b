#include "app/app_config.h"

#include "app/image_decode.h"
#include "app/tray_images.h"

namespace quillet::app {

platform::AppConfig application_config() {
  // The program's own picture (the idle tray image) is its default window icon, which the About panel shows and
  // the tray falls back to.
  static const std::optional<platform::Image> icon = decode_png_rgba(idle_tray_png());
  return platform::AppConfig{
      .product_name = kProductName,
      .version = kVersion,
      .identifier = kBundleIdentifier,
      .default_window_icon = icon,
  };
}

}  // namespace quillet::app
