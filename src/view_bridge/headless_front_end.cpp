#include "view_bridge/headless_front_end.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/app_context/app_context.h"
#include "application_api_types/views/view_summary.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "view_bridge/editor_read_bridge.h"
#include "view_bridge/selection_producer.h"
#include "view_bridge/view_registry.h"
#include "view_bridge/view_requests.h"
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

// A get of the main view's scope answers its summary with an application state without a section, and a
// context read answers that the application screen shows no document; every other view action is refused, since
// no view here can carry it out (a visible document read among them: no document is shown).
nlohmann::json HeadlessFrontEnd::view_answer(std::string_view payload_json) const {
  auto payload = core::json::parse(payload_json).value_or(nullptr);
  const nlohmann::json* action = payload.is_object() && payload.contains("action") ? &payload["action"] : nullptr;
  const bool own_scope = payload.is_object() && payload.value("scopeId", "") == scope_id_;
  const std::string kind = action != nullptr && action->is_object() ? action->value("kind", "") : "";
  nlohmann::json outcome;
  if (own_scope && kind == "get") {
    outcome = {{"Ok",
                {{"kind", "get"},
                 {"view",
                  {{"scope", core::json::to_value(summary())},
                   {"state", {{"kind", "application"}, {"activity_section", nullptr}}}}}}}};
  } else if (own_scope && kind == "read_context") {
    application_api_types::AppContextSnapshot context;
    context.state = application_api_types::AppContextState::NoDocument;
    context.scope = summary();
    outcome = {{"Ok", {{"kind", "context"}, {"context", core::json::to_value(context)}}}};
  } else {
    outcome = {{"Err", core::json::to_value(view_unavailable_error())}};
  }
  return {{"requestId", payload.is_object() ? payload.value("requestId", "") : ""},
          {"viewId", view_id_},
          {"outcome", std::move(outcome)}};
}

application_api_types::ViewSummary HeadlessFrontEnd::summary() const {
  return application_api_types::ViewSummary{.scope_id = scope_id_,
                                            .view_id = view_id_,
                                            .label = "main",
                                            .revision = "1",
                                            .screen = application_api_types::ViewScreen::Application};
}

void HeadlessFrontEnd::on_request_event(std::string_view name, std::string_view payload_json) {
  if (name == "automation-editor-read") {
    // No editor is open: the view has no snapshot to offer.
    if (auto ack = acknowledgement(payload_json, view_id_, {{"Ok", nlohmann::json::array()}})) {
      (void)automation_editor_read_response(kMainWindowLabel, *ack);
    }
  } else if (name == "automation-view") {
    (void)automation_view_response(kMainWindowLabel, view_answer(payload_json));
  } else if (name == "automation-selection-producer") {
    // No editor holds a selection here.
    if (auto ack = acknowledgement(payload_json, view_id_, {{"Ok", nullptr}})) {
      (void)automation_selection_producer_response(kMainWindowLabel, *ack);
    }
  }
}

namespace {

// The stand-in attached for the life of the process; a new one replaces the one before.
struct StandInSlot {
  std::mutex mutex;
  std::shared_ptr<HeadlessFrontEnd> front_end;
  std::optional<FrontEndAttachment> attachment;
};

// Never destroyed: the stand-in answers for the whole life of the process.
StandInSlot& stand_in_slot() {
  static auto* slot = new StandInSlot;
  return *slot;
}

void report_stand_in(const HeadlessFrontEnd& front_end) {
  report_view_heartbeat(kMainWindowLabel, front_end.view_id());
  automation_view_scopes(kMainWindowLabel, front_end.view_id(), {front_end.summary()});
}

}  // namespace

core::Result<std::shared_ptr<HeadlessFrontEnd>> attach_headless_front_end() {
  auto view_id = QUILLET_TRY(new_request_id());
  auto scope_id = QUILLET_TRY(new_request_id());
  auto front_end = std::make_shared<HeadlessFrontEnd>(std::move(view_id), std::move(scope_id));
  {
    StandInSlot& slot = stand_in_slot();
    std::lock_guard guard(slot.mutex);
    slot.attachment.reset();
    slot.attachment.emplace(front_end);
    slot.front_end = front_end;
  }
  report_stand_in(*front_end);
  return front_end;
}

void announce_headless_front_end() {
  std::shared_ptr<HeadlessFrontEnd> front_end;
  {
    StandInSlot& slot = stand_in_slot();
    std::lock_guard guard(slot.mutex);
    front_end = slot.front_end;
  }
  if (front_end) report_stand_in(*front_end);
}

}  // namespace quillet::view_bridge
