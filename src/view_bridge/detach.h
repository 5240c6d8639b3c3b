// Releasing everything that belongs to a front-end view that went away, in one pass, so that no request keeps
// waiting for an answer that cannot come and no scope of the view is offered again.
#pragma once

#include <string_view>

namespace quillet::view_bridge {

// Visits the per-view tables in a fixed order, each under its own lock and never two locks at once: pending
// selection round trips fail; its list scopes and list receipts go; its pending list-selection requests fail
// and go; its view scopes go; its pending view requests fail and go; pending editor reads fail. Matching is by exact
// view id. Never fails; a view id no table knows changes nothing. Called by the registry's writers after their change.
void detach_automation_view(std::string_view view_id);

}  // namespace quillet::view_bridge
