// The option values that the view actions carry to the mounted views: small closed sets written as their names,
// and the period record. Words shared by several sets (for example "all", "day", "previous") belong to separate
// types; a value is only looked up in the set its member declares.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class ViewSort { Custom, Name, Created, Reminder, Agent };
const core::json::UnitEnumSpec& describe(const ViewSort*);

enum class ViewDirection { Asc, Desc };
const core::json::UnitEnumSpec& describe(const ViewDirection*);

enum class ViewCompletion { All, Completed, Uncompleted };
const core::json::UnitEnumSpec& describe(const ViewCompletion*);

enum class ViewScheduleKind { Reminder, Agent };
const core::json::UnitEnumSpec& describe(const ViewScheduleKind*);

enum class ViewPeriodMode { Day, Week, Month, Custom, Year };
const core::json::UnitEnumSpec& describe(const ViewPeriodMode*);

enum class ViewPeriodStep { Previous, Next, Today };
const core::json::UnitEnumSpec& describe(const ViewPeriodStep*);

enum class InboxPeriod { All, Day };
const core::json::UnitEnumSpec& describe(const InboxPeriod*);

enum class ViewMatchStep { Previous, Next };
const core::json::UnitEnumSpec& describe(const ViewMatchStep*);

enum class DocumentPanel { Details, Links, Comments };
const core::json::UnitEnumSpec& describe(const DocumentPanel*);

enum class ActivitySection { Memos, Notifications, Reminders, Agents, Drafts, Conflicts };
const core::json::UnitEnumSpec& describe(const ActivitySection*);

enum class DocumentSearchMode { Exact, Meaning };
const core::json::UnitEnumSpec& describe(const DocumentSearchMode*);

enum class ViewSection { Pinned, Unfiled };
const core::json::UnitEnumSpec& describe(const ViewSection*);

// A period of a view. The three texts are passed to the view unchanged: reading checks no date format, and the
// custom bounds are required in every mode.
struct ViewPeriod {
  ViewPeriodMode mode = ViewPeriodMode::Day;
  std::string anchor;
  std::string custom_start;
  std::string custom_end;
  bool operator==(const ViewPeriod&) const = default;
};
const core::json::RecordSpec& describe(const ViewPeriod*);

}  // namespace quillet::application_api_types
