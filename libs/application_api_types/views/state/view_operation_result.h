// What an operation carried out on a mounted view (`views.update`, `navigation.open`) reports back.
#pragma once

#include <string>

#include "application_api_types/views/view_summary.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// How far the operation went: it was applied to the mounted view.
enum class ViewOperationStatus { AppliedToView };
const core::json::UnitEnumSpec& describe(const ViewOperationStatus*);

// Closed.
struct ViewOperationResult {
  std::string operation_id;
  ViewOperationStatus status = ViewOperationStatus::AppliedToView;
  ViewSummary scope;  // the view scope the operation acted on
  bool operator==(const ViewOperationResult&) const = default;
};
const core::json::RecordSpec& describe(const ViewOperationResult*);

}  // namespace quillet::application_api_types
