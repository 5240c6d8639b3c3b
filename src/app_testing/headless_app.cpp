#include "app_testing/headless_app.h"

#include <utility>

#include <gtest/gtest.h>

namespace quillet::app_testing {

std::shared_ptr<platform::HeadlessApp> new_headless_app(std::optional<platform::Image> icon) {
  auto created = platform::HeadlessApp::create(platform::AppConfig{"Velmora", "0.6.1", "com.quillet", std::move(icon)});
  if (!created) {
    ADD_FAILURE() << "No headless application: " << created.error().full_text();
    return nullptr;
  }
  return std::move(*created);
}

std::vector<std::string> emitted_payloads(const platform::HeadlessApp& app, std::string_view name) {
  std::vector<std::string> payloads;
  for (const auto& event : app.emitted_events()) {
    if (event.name == name) payloads.push_back(event.payload);
  }
  return payloads;
}

std::vector<std::string> emitted_event_lines(const platform::HeadlessApp& app) {
  std::vector<std::string> lines;
  for (const auto& event : app.emitted_events()) lines.push_back(event.name + " " + event.payload);
  return lines;
}

}  // namespace quillet::app_testing
