#include "agent_task/interp/unreleased_exports.h"

namespace quillet::agent_task::interp {

ExportReleaseCall export_release_call(std::string_view export_id, const Json& owner_arguments) {
  Json arguments = owner_arguments.is_object() ? owner_arguments : Json::object();
  const bool owned = !arguments.empty();
  arguments["export_id"] = std::string(export_id);
  return {owned ? std::string_view("assistant_export_release") : std::string_view("exports_release"),
          std::move(arguments)};
}

}  // namespace quillet::agent_task::interp
