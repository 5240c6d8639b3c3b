#include "application_api_types/text_layer.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const TextLayer*) {
  static const auto spec = json::unit_enum<TextLayer>("TextLayer", {"source", "processed"}).api_module("");
  return spec;
}

}  // namespace quillet::application_api_types
