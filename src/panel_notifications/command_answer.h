// The answer of a front-end command of the inbox: the compact JSON text of its result, or the one error string
// that rejects the call.
#pragma once

#include <expected>
#include <string>

namespace quillet::panel_notifications {

using CommandAnswer = std::expected<std::string, std::string>;

}  // namespace quillet::panel_notifications
