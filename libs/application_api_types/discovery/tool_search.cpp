#include "application_api_types/discovery/tool_search.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kDiscoveryModule = "discovery";
}

const json::RecordSpec& describe(const ToolSearchRequest*) {
  static const auto spec =
      json::record<ToolSearchRequest>("ToolSearchRequest", json::closed)
          .api_module(kDiscoveryModule)
          .field<&ToolSearchRequest::query>("query", json::defaulted)
          .field<&ToolSearchRequest::domain>("domain", json::defaulted, json::no_schema_default)
          .field<&ToolSearchRequest::effect>("effect", json::defaulted, json::no_schema_default)
          .field<&ToolSearchRequest::limit>("limit", json::defaulted)
          .field<&ToolSearchRequest::cursor>("cursor", json::defaulted, json::no_schema_default)
          .field<&ToolSearchRequest::schema_limit>(
              "schema_limit", json::defaulted,
              json::doc("Include exact input contracts for up to three top matches (default: three),\n"
                        "without a separate schema request. Zero requests metadata only.\n"
                        "Oversized contracts remain available via schema.get."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const ToolSummary*) {
  static const auto spec = json::record<ToolSummary>("ToolSummary", json::closed)
                               .api_module(kDiscoveryModule)
                               .field<&ToolSummary::operation>("operation")
                               .field<&ToolSummary::tool_name>("tool_name")
                               .field<&ToolSummary::domain>("domain")
                               .field<&ToolSummary::description>("description")
                               .field<&ToolSummary::use_when>("use_when")
                               .field<&ToolSummary::effect>("effect")
                               .field<&ToolSummary::related_operations>("related_operations")
                               .field<&ToolSummary::input_schema>("input_schema", json::omit_none)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ToolSearchPage*) {
  static const auto spec = json::record<ToolSearchPage>("ToolSearchPage", json::closed)
                               .api_module(kDiscoveryModule)
                               .field<&ToolSearchPage::catalogue_revision>("catalogue_revision")
                               .field<&ToolSearchPage::items>("items")
                               .field<&ToolSearchPage::next_cursor>("next_cursor")
                               .field<&ToolSearchPage::matching_operations>("matching_operations")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ToolDomain*) {
  static const auto spec = json::record<ToolDomain>("ToolDomain", json::closed)
                               .api_module(kDiscoveryModule)
                               .field<&ToolDomain::id>("id")
                               .field<&ToolDomain::description>("description")
                               .field<&ToolDomain::operation_count>("operation_count")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ToolDomains*) {
  static const auto spec = json::record<ToolDomains>("ToolDomains", json::closed)
                               .api_module(kDiscoveryModule)
                               .field<&ToolDomains::catalogue_revision>("catalogue_revision")
                               .field<&ToolDomains::items>("items")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
