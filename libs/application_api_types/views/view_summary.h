// The identity of one mounted view scope: the window that holds it, its label, its revision and the screen it
// shows. The view, screen and app-context operations all carry it.
#pragma once

#include <string>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// The screen a mounted view shows.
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
  Drafts
};
const core::json::UnitEnumSpec& describe(const ViewScreen*);

// One mounted view scope. Scope ids and revisions are ephemeral, opaque texts of the window session.
struct ViewSummary {
  std::string scope_id;
  std::string view_id;  // the application window that holds the scope
  std::string label;
  std::string revision;
  ViewScreen screen = ViewScreen::Application;
  bool operator==(const ViewSummary&) const = default;
};
const core::json::RecordSpec& describe(const ViewSummary*);

}  // namespace quillet::application_api_types
