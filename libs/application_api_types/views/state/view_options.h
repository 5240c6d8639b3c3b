// The closed value lists of a mounted view's controls, which view states report and view actions set, and the
// period of the date filter. Each value is written as its lower-case name; readers compare names exactly.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The two sections of the nested folder list.
enum class ViewSection { Pinned, Unfiled };
const core::json::UnitEnumSpec& describe(const ViewSection*);

// The kinds of plan a list can be narrowed to.
enum class ViewScheduleKind { Reminder, Agent };
const core::json::UnitEnumSpec& describe(const ViewScheduleKind*);

enum class ViewDirection { Asc, Desc };
const core::json::UnitEnumSpec& describe(const ViewDirection*);

// The key a list is sorted by.
enum class ViewSort { Custom, Name, Created, Reminder, Agent };
const core::json::UnitEnumSpec& describe(const ViewSort*);

enum class ViewCompletion { All, Completed, Uncompleted };
const core::json::UnitEnumSpec& describe(const ViewCompletion*);

// The moves of the date filter's period.
enum class ViewPeriodStep { Previous, Next, Today };
const core::json::UnitEnumSpec& describe(const ViewPeriodStep*);

enum class ViewPeriodMode { Day, Week, Month, Custom, Year };
const core::json::UnitEnumSpec& describe(const ViewPeriodMode*);

// The whole inbox, or one day of it.
enum class InboxPeriod { All, Day };
const core::json::UnitEnumSpec& describe(const InboxPeriod*);

// The side panels of an open document.
enum class DocumentPanel { Details, Links, Comments };
const core::json::UnitEnumSpec& describe(const DocumentPanel*);

// The sections the application view can show.
enum class ActivitySection { Memos, Notifications, Reminders, Agents, Drafts, Conflicts };
const core::json::UnitEnumSpec& describe(const ActivitySection*);

// A move to the previous or next match of a search.
enum class ViewMatchStep { Previous, Next };
const core::json::UnitEnumSpec& describe(const ViewMatchStep*);

// Search inside a document for the exact text, or by meaning.
enum class DocumentSearchMode { Exact, Meaning };
const core::json::UnitEnumSpec& describe(const DocumentSearchMode*);

// The period of the date filter. The dates are kept as given: neither their form nor their order is checked,
// and the custom bounds are present in every mode. Closed.
struct ViewPeriod {
  ViewPeriodMode mode = ViewPeriodMode::Day;
  std::string anchor;  // local YYYY-MM-DD, as the visible date input shows it
  std::string custom_start;
  std::string custom_end;
  bool operator==(const ViewPeriod&) const = default;
};
const core::json::RecordSpec& describe(const ViewPeriod*);

}  // namespace quillet::application_api_types
