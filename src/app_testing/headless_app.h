// Test support: the headless application that the tests of the application's modules drive, and what they read
// back from it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell_headless.h"

namespace quillet::app_testing {

// A new headless application configured as the program ("Velmora", version "0.6.1", identifier "com.quillet"),
// with `icon` as its default window icon. The calling thread becomes its main thread. When it cannot be made,
// the test fails and the result is null.
std::shared_ptr<platform::HeadlessApp> new_headless_app(std::optional<platform::Image> icon = std::nullopt);

// The payloads of the events named `name` that `app` emitted, in order.
std::vector<std::string> emitted_payloads(const platform::HeadlessApp& app, std::string_view name);

// Every event `app` emitted, as "<name> <payload>", in order.
std::vector<std::string> emitted_event_lines(const platform::HeadlessApp& app);

}  // namespace quillet::app_testing
