#include "application_api_types/text_layer.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const TextLayer*) {
  static const auto spec = [] {
    auto s = json::unit_enum<TextLayer>("TextLayer", {"source", "processed"});
    s.identity = json::api_identity("", "TextLayer");
    return s;
  }();
  return spec;
}

}  // namespace quillet::application_api_types
