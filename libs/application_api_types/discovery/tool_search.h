// The records of tools.search and tools.domains, with which an agent finds the operations it needs without
// reading the whole capabilities document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/effect.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// Every member may be left out; decoding sets no bounds (the search applies them).
struct ToolSearchRequest {
  std::string query;
  std::optional<std::string> domain;
  std::optional<Effect> effect;
  core::json::Size limit = 10;
  std::optional<std::string> cursor;
  core::json::Size schema_limit = 3;
  bool operator==(const ToolSearchRequest&) const = default;
};
const core::json::RecordSpec& describe(const ToolSearchRequest*);

// One operation of a search page.
struct ToolSummary {
  std::string operation;
  std::string tool_name;
  std::string domain;
  std::string description;
  std::string use_when;
  Effect effect = Effect::Read;
  std::vector<std::string> related_operations;
  std::optional<nlohmann::json> input_schema;  // only on the top matches the request admits
  bool operator==(const ToolSummary&) const = default;
};
const core::json::RecordSpec& describe(const ToolSummary*);

struct ToolSearchPage {
  std::string catalogue_revision;
  std::vector<ToolSummary> items;
  std::optional<std::string> next_cursor;
  core::json::Size matching_operations;
  bool operator==(const ToolSearchPage&) const = default;
};
const core::json::RecordSpec& describe(const ToolSearchPage*);

struct ToolDomain {
  std::string id;
  std::string description;
  core::json::Size operation_count;
  bool operator==(const ToolDomain&) const = default;
};
const core::json::RecordSpec& describe(const ToolDomain*);

struct ToolDomains {
  std::string catalogue_revision;
  std::vector<ToolDomain> items;
  bool operator==(const ToolDomains&) const = default;
};
const core::json::RecordSpec& describe(const ToolDomains*);

}  // namespace quillet::application_api_types
