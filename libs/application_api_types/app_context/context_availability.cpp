#include "application_api_types/app_context/context_availability.h"

#include <nlohmann/json.hpp>

#include "application_api_types/app_context/app_context.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

std::optional<nlohmann::json> context_availability_from_app_context(const nlohmann::json& observed) {
  const auto snapshot = core::json::decode_value<AppContextSnapshot>(observed);
  if (!snapshot) return std::nullopt;
  if (snapshot->state != AppContextState::NoDocument || snapshot->document || !snapshot->candidates.empty()) {
    return std::nullopt;
  }
  return nlohmann::json{{"current_document_present", false},
                        {"document_selection_query_available", false},
                        {"selection_empty", "not_measured"}};
}

}  // namespace quillet::application_api_types
