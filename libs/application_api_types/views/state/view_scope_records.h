// The identity of one mounted view scope: the screen it shows and its summary, which view states, operation
// results and the application context carry.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The screens of mounted views.
enum class ViewScreen {
  Application,
  Document,
  Attachments,
  Memos,
  Reminders,
  AgentSchedule,
  Folders,
  Navigation,
  History,
  Notifications,
  Drafts,
};
const core::json::UnitEnumSpec& describe(const ViewScreen*);

// One mounted view scope. Ids and revision are opaque strings the front end reports. Closed.
struct ViewSummary {
  std::string scope_id;  // how the view operations address the scope
  std::string view_id;   // the window that holds it
  std::string label;
  std::string revision;
  ViewScreen screen = ViewScreen::Application;
  bool operator==(const ViewSummary&) const = default;
};
const core::json::RecordSpec& describe(const ViewSummary*);

}  // namespace quillet::application_api_types
