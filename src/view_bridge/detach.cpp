#include "view_bridge/detach.h"

#include "view_bridge/editor_read_bridge.h"
#include "view_bridge/list_selection_bridge.h"
#include "view_bridge/selection_producer.h"
#include "view_bridge/view_requests.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {

void detach_automation_view(std::string_view view_id) {
  fail_selection_producers_of_view(view_id);
  remove_list_scopes_of_view(view_id);
  remove_list_receipts_of_view(view_id);
  fail_list_selections_of_view(view_id);
  remove_view_scopes(view_id);
  fail_view_requests_of_view(view_id);
  fail_editor_reads_of_view(view_id);
}

}  // namespace quillet::view_bridge
