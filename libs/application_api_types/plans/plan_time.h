// The due time of a plan as a request states it: a device-local wall-clock time, an instant with its own UTC
// offset, or a signed elapsed shift from one of those. The types check shape only; the plan operations parse
// the texts, refuse ambiguous or missing local times and compute the shifted time.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// What happens to a local time that a zone transition makes ambiguous or skips: it is refused.
enum class LocalTimeDisambiguation { Reject };
const core::json::UnitEnumSpec& describe(const LocalTimeDisambiguation*);

// The unit of an elapsed shift; a day is exactly 24 elapsed hours.
enum class ElapsedTimeUnit { Seconds, Minutes, Hours, Days };
const core::json::UnitEnumSpec& describe(const ElapsedTimeUnit*);

// A whole-second local date and time text, YYYY-MM-DDTHH:MM:SS. Any string decodes: the pattern is published in
// the schema for callers and checked by the plan operations.
struct LocalDateTimeText {
  std::string text;
  bool operator==(const LocalDateTimeText&) const = default;
};

struct DeviceLocalPlanTime {
  LocalDateTimeText date_time;
  LocalTimeDisambiguation disambiguation = LocalTimeDisambiguation::Reject;
  bool operator==(const DeviceLocalPlanTime&) const = default;
};
struct InstantPlanTime {
  std::string rfc3339;
  bool operator==(const InstantPlanTime&) const = default;
};
const core::json::RecordSpec& describe(const DeviceLocalPlanTime*);
const core::json::RecordSpec& describe(const InstantPlanTime*);

// The anchor forms are the same members as the first two due-time forms; their schema arms carry no
// description, so they are types of their own.
struct DeviceLocalAnchor {
  LocalDateTimeText date_time;
  LocalTimeDisambiguation disambiguation = LocalTimeDisambiguation::Reject;
  bool operator==(const DeviceLocalAnchor&) const = default;
};
struct InstantAnchor {
  std::string rfc3339;
  bool operator==(const InstantAnchor&) const = default;
};
const core::json::RecordSpec& describe(const DeviceLocalAnchor*);
const core::json::RecordSpec& describe(const InstantAnchor*);
// The source time of an elapsed shift, tagged by `kind`; never itself a shift.
using PlanTimeAnchor = std::variant<DeviceLocalAnchor, InstantAnchor>;
const core::json::TaggedSpec& describe(const PlanTimeAnchor*);

// `anchor` moved by `amount` units, backwards when negative.
struct ElapsedOffsetPlanTime {
  PlanTimeAnchor anchor;
  std::int64_t amount = 0;
  ElapsedTimeUnit unit = ElapsedTimeUnit::Seconds;
  bool operator==(const ElapsedOffsetPlanTime&) const = default;
};
const core::json::RecordSpec& describe(const ElapsedOffsetPlanTime*);

// Tagged by `kind`: "device_local", "instant" or "elapsed_offset".
using PlanTime = std::variant<DeviceLocalPlanTime, InstantPlanTime, ElapsedOffsetPlanTime>;
const core::json::TaggedSpec& describe(const PlanTime*);

}  // namespace quillet::application_api_types

namespace quillet::core::json {

// A plain string on the wire; its schema carries the description and pattern of a local date-time.
template <>
struct Codec<application_api_types::LocalDateTimeText> {
  using T = application_api_types::LocalDateTimeText;
  static bool decode(Decoder& d, T& out) { return detail::decode_string(d, out.text); }
  static void to_value(const T& v, Json& out) { detail::to_value_string(v.text, out); }
  static void write(const T& v, TextWriter& w) { detail::write_string(w, v.text); }
  static void schema(SchemaContext& ctx, Json& out);
};

}  // namespace quillet::core::json
