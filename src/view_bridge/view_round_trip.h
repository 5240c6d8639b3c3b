// One request to the view that owns a scope, and its one answer: the round trip the view and list-selection
// bridges share. The request goes out as an event to every web view and names the view; only a window bound
// to that view may answer it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/bridge/outcome.h"
#include "core/api_error.h"
#include "core/error.h"
#include "core/json/codec.h"
#include "view_bridge/app_handle.h"
#include "view_bridge/front_end.h"
#include "view_bridge/pending_table.h"
#include "view_bridge/view_registry.h"

namespace quillet::view_bridge {

// Emits `event` with the payload `payload_for(request_id)` to the windows of the view `view_id` and waits at
// most `timeout` for their answer: the answer's payload, the ApiError the view answered with, or `unavailable`
// when no window holds the view, there is no handle, the event cannot go out, nothing comes in time or the
// view goes away meanwhile.
template <class Payload>
core::Result<Payload> ask_owning_view(PendingTable<application_api_types::BridgeOutcome<Payload>>& table,
                                      std::string_view view_id, std::string_view event,
                                      const std::function<std::string(const std::string& request_id)>& payload_for,
                                      const core::ApiError& unavailable, Clock::duration timeout) {
  auto fail_with = [](core::ApiError error) { return std::unexpected(core::into_error(std::move(error))); };
  ConnectedWindows owners = windows_of_view(view_id);
  auto app = global_app_handle();
  if (owners.empty() || !app) return fail_with(unavailable);
  auto request_id = new_request_id();
  if (!request_id) return fail_with(unavailable);

  auto registration = table.insert(*request_id, std::move(owners));
  if (!emit_request_event(*app, event, payload_for(*request_id))) return fail_with(unavailable);
  auto outcome = registration.receive_until(Clock::now() + timeout);
  if (!outcome) return fail_with(unavailable);
  if (auto* error = std::get_if<core::ApiError>(&*outcome)) return fail_with(std::move(*error));
  return std::get<Payload>(std::move(*outcome));
}

// Hands the acknowledgement `ack` (a BridgeAcknowledgement<Payload>) of the window `calling_label` to the
// request it answers. Fails when `ack` does not decode; otherwise an answer nobody waits for is dropped.
template <class Payload>
core::Result<void> answer_owning_view_request(PendingTable<application_api_types::BridgeOutcome<Payload>>& table,
                                              std::string_view calling_label, const nlohmann::json& ack) {
  using Outcome = application_api_types::BridgeOutcome<Payload>;
  auto decoded = core::json::decode_value<application_api_types::BridgeAcknowledgement<Payload>>(ack);
  if (!decoded) return core::fail(decoded.error().message);
  auto delivered =
      table.deliver(decoded->request_id, calling_label, decoded->view_id,
                    [&](const auto&) -> core::Result<Outcome> { return std::move(decoded->outcome); });
  if (!delivered) return std::unexpected(std::move(delivered).error());
  return {};
}

}  // namespace quillet::view_bridge
