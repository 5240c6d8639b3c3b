// The application configuration compiled into the program.
#pragma once

#include "platform/shell.h"

namespace quillet::app {

inline constexpr const char* kProductName = "Velmora";
inline constexpr const char* kVersion = "0.6.1";
inline constexpr const char* kBundleIdentifier = "com.quillet";

// Product name, version and bundle identifier above, and the idle tray image as the default window icon.
platform::AppConfig application_config();

}  // namespace quillet::app
