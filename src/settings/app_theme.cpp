#include "settings/app_theme.h"

namespace quillet::settings {

namespace json = core::json;

const json::RecordSpec& describe(const AppThemeRow*) {
  using T = AppThemeRow;
  static const auto spec = json::record<T>("AppThemeRow", json::open)
                               .field<&T::hue>("hue", json::defaulted)
                               .field<&T::saturation>("saturation", json::defaulted)
                               .field<&T::mode>("mode", json::defaulted)
                               .field<&T::custom_hue>("customHue", json::defaulted)
                               .field<&T::custom_saturation>("customSaturation", json::defaulted)
                               .whole_array_form()
                               .build();
  return spec;
}

}  // namespace quillet::settings
