// The web front end's colour theme, stored as the single row "default" of the table `app_theme` and exchanged
// with the front end as a JSON object with camel-case keys. Every member has a default, so an empty object is
// a whole theme, and a key the record does not know is skipped.
#pragma once

#include <optional>
#include <string>

#include "core/json/codec.h"

namespace quillet::settings {

struct AppThemeRow {
  double hue = 230.0;
  double saturation = 0.6;
  std::string mode = "dark";  // free text chosen by the front end
  std::optional<double> custom_hue;
  std::optional<double> custom_saturation;
  bool operator==(const AppThemeRow&) const = default;
};
const core::json::RecordSpec& describe(const AppThemeRow*);

}  // namespace quillet::settings
