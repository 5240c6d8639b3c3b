// The discovery data of one operation: its domain, when to use it, the words that find it, related operations
// and example requests. Computed from the operation's id and description alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"

namespace quillet::application_api_types {

struct OperationGuidance {
  std::string domain;
  std::string use_when;
  std::vector<std::string> search_terms;
  std::vector<std::string> related_operations;
  std::vector<nlohmann::json> examples;  // request objects with placeholder identities
  bool operator==(const OperationGuidance&) const = default;
};
const core::json::RecordSpec& describe(const OperationGuidance*);

// The guidance of the operation `id` with the description `description`. An id whose namespace (the text
// before its first ".") no discovery domain claims is a defect of the program's own tables: the program stops
// with "Classify the new application operation namespace: <namespace>".
OperationGuidance operation_discovery(std::string_view id, std::string_view description);

// The discovery domain of the namespace of `id`, or empty when no domain claims it.
std::string_view discovery_domain_of(std::string_view id);

// The text the catalogue stops with for an unclassified namespace.
std::string unclassified_namespace_text(std::string_view operation_id);

}  // namespace quillet::application_api_types
