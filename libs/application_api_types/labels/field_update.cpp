#include "application_api_types/labels/field_update.h"

#include "application_api_types/plans/plan_snapshot.h"
#include "application_api_types/plans/plan_time.h"
#include "core/text.h"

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

template <class T>
const json::RecordSpec& describe(const SetFieldUpdateOf<T>*) {
  using S = SetFieldUpdateOf<T>;
  static const auto spec = json::record<S>("SetFieldUpdate", json::closed).template field<&S::value>("value").build();
  return spec;
}

template <class T>
const json::TaggedSpec& describe(const FieldUpdateOf<T>*) {
  static const auto spec = [] {
    auto tagged = json::tagged<FieldUpdateOf<T>>(
        "FieldUpdate", "action", json::closed,
        {json::alternative<KeepFieldUpdate>("keep"), json::alternative<ClearFieldUpdate>("clear"),
         json::alternative<SetFieldUpdateOf<T>>("set")});
    std::string inner = "string";
    if constexpr (!std::is_same_v<T, std::string>) inner = json::Codec<T>::schema_identity();
    tagged.identity = core::concat({json::api_identity("labels", "FieldUpdate"), "<", inner, ">"});
    return tagged;
  }();
  return spec;
}

template const json::RecordSpec& describe(const SetFieldUpdateOf<std::string>*);
template const json::RecordSpec& describe(const SetFieldUpdateOf<PlanTime>*);
template const json::RecordSpec& describe(const SetFieldUpdateOf<PlanRecurrence>*);
template const json::TaggedSpec& describe(const FieldUpdateOf<std::string>*);
template const json::TaggedSpec& describe(const FieldUpdateOf<PlanTime>*);
template const json::TaggedSpec& describe(const FieldUpdateOf<PlanRecurrence>*);

}  // namespace quillet::application_api_types
