#include "application_api_types/labels/field_update.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const KeepFieldUpdate*) {
  static const auto spec = json::record<KeepFieldUpdate>("KeepFieldUpdate", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const ClearFieldUpdate*) {
  static const auto spec = json::record<ClearFieldUpdate>("ClearFieldUpdate", json::closed).build();
  return spec;
}

const json::RecordSpec& describe(const SetFieldUpdate*) {
  static const auto spec =
      json::record<SetFieldUpdate>("SetFieldUpdate", json::closed).field<&SetFieldUpdate::value>("value").build();
  return spec;
}

const json::TaggedSpec& describe(const FieldUpdate*) {
  static const auto spec = json::tagged<FieldUpdate>("FieldUpdate", "action", json::closed,
                                                     {json::alternative<KeepFieldUpdate>("keep"),
                                                      json::alternative<ClearFieldUpdate>("clear"),
                                                      json::alternative<SetFieldUpdate>("set")})
                               .api_module("labels");
  return spec;
}

}  // namespace quillet::application_api_types
