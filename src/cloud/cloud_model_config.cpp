#include "cloud/cloud_model_config.h"

namespace quillet::cloud {

namespace json = core::json;

const json::UnitEnumSpec& describe(const CloudModelKind*) {
  static const auto spec = json::unit_enum<CloudModelKind>("CloudModelKind", {"speech", "llm", "embedding"});
  return spec;
}

const json::UnitEnumSpec& describe(const CloudProvider*) {
  static const auto spec = json::unit_enum<CloudProvider>("CloudProvider", {"openai", "deepseek", "anthropic"});
  return spec;
}

}  // namespace quillet::cloud
