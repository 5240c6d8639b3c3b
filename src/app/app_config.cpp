#include "app/app_config.h"

namespace quillet::app {

platform::AppConfig application_config() {
  return platform::AppConfig{
      .product_name = kProductName,
      .version = kVersion,
      .identifier = kBundleIdentifier,
      .default_window_icon = std::nullopt,
  };
}

}  // namespace quillet::app
