#include "application_api_types/effect.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::UnitEnumSpec& describe(const Effect*) {
  static const auto spec = json::unit_enum<Effect>("Effect", {"read", "write", "execute"}).api_module("");
  return spec;
}

}  // namespace quillet::application_api_types
