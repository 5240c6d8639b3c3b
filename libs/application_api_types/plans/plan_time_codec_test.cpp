#include <gtest/gtest.h>

#include <string>

#include "application_api_types/core_types/refusal_table.h"
#include "application_api_types/plans/plan_time.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

using test_support::expect_canonical_texts;

// The fields of a due time are read as buffered content behind the tag: the one-key form of an enumeration value
// takes null or an empty object, and an anchor's tag may be its variant number.
TEST(PlanTimeCodec, ReadsTheOneKeyFormsAndAnchorNumbers) {
  const std::string ninety =
      R"({"kind":"elapsed_offset","anchor":{"kind":"instant","rfc3339":"2026-01-01T09:00:00+01:00"},"amount":-90,)"
      R"("unit":"minutes"})";
  const std::string local = R"({"kind":"device_local","date_time":"2026-01-01T09:00:00","disambiguation":"reject"})";
  expect_canonical_texts<PlanTime>({
      {ninety, ninety},
      {R"({"amount":-90,"anchor":{"kind":1,"rfc3339":"2026-01-01T09:00:00+01:00"},"kind":"elapsed_offset",)"
       R"("unit":{"minutes":{}}})",
       ninety},
      {R"({"date_time":"2026-01-01T09:00:00","disambiguation":{"reject":null},"kind":"device_local"})", local},
      {R"({"date_time":"2026-01-01T09:00:00","disambiguation":{"reject":{}},"kind":"device_local"})", local},
      {R"(["device_local","2026-01-01T09:00:00","reject"])", local},
      {R"(["instant","2026-01-01T09:00:00Z"])", R"({"kind":"instant","rfc3339":"2026-01-01T09:00:00Z"})"},
  });
}

}  // namespace
}  // namespace quillet::application_api_types
