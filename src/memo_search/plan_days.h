// The days on which a plan occurs inside a range of local calendar days.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "documents/memo_loading.h"

namespace quillet::memo_search {

// The plan's own day: the local calendar day of its due date, or, when that text is no date or date-time that
// denotes one local day (a time skipped by a clock change, for instance), its part before the first "T" read as
// a "%Y-%m-%d" day. None for a plan without due date or with an unreadable one.
std::optional<std::string> plan_start_day(const documents::MemoPlanRow& plan);

// The plan's occurrence days between `first_day` and `last_day` inclusive ("%Y-%m-%d" texts), ascending, at most
// `limit`: its own day when it does not recur, else the days its recurrence gives from its own day on. Never
// fails; a plan without a readable due date has none.
std::vector<std::string> plan_occurrence_days(const documents::MemoPlanRow& plan, std::string_view first_day,
                                              std::string_view last_day,
                                              std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace quillet::memo_search
