#include "view_bridge/headless_front_end.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/views/view_summary.h"
#include "core/json/parse.h"
#include "view_bridge/editor_read_bridge.h"
#include "view_bridge/selection_producer.h"
#include "view_bridge/view_registry.h"
#include "view_bridge/view_scopes.h"

namespace quillet::view_bridge {

namespace {

// The acknowledgement of this view to the request `payload`, with `outcome`; none when the payload has no
// request id.
std::optional<nlohmann::json> acknowledgement(std::string_view payload_json, const std::string& view_id,
                                              nlohmann::json outcome) {
  auto payload = core::json::parse(payload_json);
  if (!payload || !payload->is_object()) return std::nullopt;
  auto request_id = payload->find("requestId");
  if (request_id == payload->end() || !request_id->is_string()) return std::nullopt;
  return nlohmann::json{{"requestId", *request_id}, {"viewId", view_id}, {"outcome", std::move(outcome)}};
}

}  // namespace

void HeadlessFrontEnd::on_request_event(std::string_view name, std::string_view payload_json) {
  if (name == "automation-editor-read") {
    // No editor is open: the view has no snapshot to offer.
    if (auto ack = acknowledgement(payload_json, view_id_, {{"Ok", nlohmann::json::array()}})) {
      (void)automation_editor_read_response(kMainWindowLabel, *ack);
    }
  } else if (name == "automation-selection-producer") {
    // No editor holds a selection here.
    if (auto ack = acknowledgement(payload_json, view_id_, {{"Ok", nullptr}})) {
      (void)automation_selection_producer_response(kMainWindowLabel, *ack);
    }
  }
}

core::Result<std::shared_ptr<HeadlessFrontEnd>> attach_headless_front_end() {
  auto view_id = QUILLET_TRY(new_request_id());
  auto scope_id = QUILLET_TRY(new_request_id());
  auto front_end = std::make_shared<HeadlessFrontEnd>(std::move(view_id), std::move(scope_id));

  // One attachment for the life of the process; a new stand-in replaces the one before.
  static std::mutex attachment_mutex;
  static std::optional<FrontEndAttachment> attachment;
  {
    std::lock_guard guard(attachment_mutex);
    attachment.reset();
    attachment.emplace(front_end);
  }
  report_view_heartbeat(kMainWindowLabel, front_end->view_id());
  automation_view_scopes(kMainWindowLabel, front_end->view_id(),
                         {application_api_types::ViewSummary{.scope_id = front_end->scope_id(),
                                                             .view_id = front_end->view_id(),
                                                             .label = "main",
                                                             .revision = "1",
                                                             .screen = application_api_types::ViewScreen::Application}});
  return front_end;
}

}  // namespace quillet::view_bridge
