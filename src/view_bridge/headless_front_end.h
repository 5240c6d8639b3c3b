// The front end of a machine without a desktop. No web view runs there, so this stand-in attaches as the main
// window's view and answers the bridge requests through the same records a web view sends: questions only a
// person's editor could answer come back as from an empty, clean editor with no selection (no editor snapshot,
// no capture), and the main view reports one application-screen scope that shows no document (a context read
// says so; a visible document read is refused). Without it every request that waits for the front end would
// wait out its deadline.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/views/view_summary.h"
#include "core/error.h"
#include "view_bridge/front_end.h"

namespace quillet::view_bridge {

class HeadlessFrontEnd final : public InProcessFrontEnd {
 public:
  explicit HeadlessFrontEnd(std::string view_id, std::string scope_id)
      : view_id_(std::move(view_id)), scope_id_(std::move(scope_id)) {}

  const std::string& view_id() const { return view_id_; }
  const std::string& scope_id() const { return scope_id_; }

  // The one scope the main view reports: the application screen, revision "1".
  application_api_types::ViewSummary summary() const;

  void on_request_event(std::string_view name, std::string_view payload_json) override;

 private:
  nlohmann::json view_answer(std::string_view payload_json) const;

  const std::string view_id_;
  const std::string scope_id_;
};

// Attaches a fresh stand-in to the main window ("main"): binds a new view id there, reports its scope and lets
// it receive the request events until the process ends. Fails only when no random id can be made.
core::Result<std::shared_ptr<HeadlessFrontEnd>> attach_headless_front_end();

// The main window finished loading a page: the attached stand-in reports itself there again, as a web view's
// front end does once its page runs. Nothing happens when no stand-in is attached.
void announce_headless_front_end();

}  // namespace quillet::view_bridge
