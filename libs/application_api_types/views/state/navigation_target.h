// Where `navigation.open` takes the mounted navigation view, tagged by `kind`: a live memo (optionally one
// occurrence of one of its plans), a selection inside a memo, a report, an observed notification, a history
// entry the view presented, or the moves back, forward and close. Identifiers, revisions and dates are opaque
// strings; the empty string passes.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct ReportNavigationTarget {
  std::string report_id;
  std::string expected_revision;
  bool operator==(const ReportNavigationTarget&) const = default;
};
struct SelectionNavigationTarget {
  std::string memo_id;
  std::string selection_id;
  std::string expected_revision;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const SelectionNavigationTarget&) const = default;
};
// `plan_id` and `instance_date` together name one occurrence of a plan of the memo; absent and null both mean
// not given.
struct MemoNavigationTarget {
  std::string memo_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> instance_date;
  bool operator==(const MemoNavigationTarget&) const = default;
};
struct NotificationNavigationTarget {
  std::string notification_id;
  std::string expected_revision;
  bool operator==(const NotificationNavigationTarget&) const = default;
};
// A `choice_id` of the navigation state's history.
struct HistoryNavigationTarget {
  std::string choice_id;
  bool operator==(const HistoryNavigationTarget&) const = default;
};
// The three moves ignore any member beside `kind`.
struct BackNavigationTarget {
  bool operator==(const BackNavigationTarget&) const = default;
};
struct ForwardNavigationTarget {
  bool operator==(const ForwardNavigationTarget&) const = default;
};
struct CloseNavigationTarget {
  bool operator==(const CloseNavigationTarget&) const = default;
};
const core::json::RecordSpec& describe(const ReportNavigationTarget*);
const core::json::RecordSpec& describe(const SelectionNavigationTarget*);
const core::json::RecordSpec& describe(const MemoNavigationTarget*);
const core::json::RecordSpec& describe(const NotificationNavigationTarget*);
const core::json::RecordSpec& describe(const HistoryNavigationTarget*);
const core::json::RecordSpec& describe(const BackNavigationTarget*);
const core::json::RecordSpec& describe(const ForwardNavigationTarget*);
const core::json::RecordSpec& describe(const CloseNavigationTarget*);

using NavigationTarget =
    std::variant<ReportNavigationTarget, SelectionNavigationTarget, MemoNavigationTarget,
                 NotificationNavigationTarget, HistoryNavigationTarget, BackNavigationTarget, ForwardNavigationTarget,
                 CloseNavigationTarget>;
const core::json::TaggedSpec& describe(const NavigationTarget*);

}  // namespace quillet::application_api_types
