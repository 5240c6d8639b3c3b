// The log target of the application module's own messages.
#pragma once

#include <string_view>

namespace quillet::app {

inline constexpr std::string_view kLogTarget = "quillet::app";

}  // namespace quillet::app
