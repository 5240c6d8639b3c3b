#include "application_api/reads/catalogue_search.h"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "application_api/reads/operation_scoring.h"
#include "application_api_types/capabilities.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/input_checks.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/text.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;
namespace codec = core::json;
using core::ErrorCode;

namespace {

// The decoded text of a discovery cursor, members in their written order.
struct DiscoveryCursor {
  std::uint64_t version = 0;
  std::string catalogue;
  std::string filter;
  std::uint64_t offset = 0;
};

const codec::RecordSpec& describe(const DiscoveryCursor*) {
  static const auto spec = codec::record<DiscoveryCursor>("DiscoveryCursor", codec::closed)
                               .field<&DiscoveryCursor::version>("version")
                               .field<&DiscoveryCursor::catalogue>("catalogue")
                               .field<&DiscoveryCursor::filter>("filter")
                               .field<&DiscoveryCursor::offset>("offset")
                               .build();
  return spec;
}

std::unexpected<core::Error> refuse_search(ErrorCode code, std::string message, nlohmann::json details = nullptr) {
  return std::unexpected(core::into_error(core::ApiError::make(code, std::move(message), false, std::move(details))));
}

std::unexpected<core::Error> invalid_search(std::string message) {
  return refuse_search(ErrorCode::InvalidArgument, std::move(message));
}

// The cursor's offset, after the checks that need no ranking.
core::Result<std::uint64_t> read_cursor(std::string_view text, std::string_view revision,
                                        std::string_view fingerprint) {
  if (text.size() > kDiscoveryCursorLimit) return invalid_search("Invalid discovery cursor");
  auto bytes = core::base64url_decode(text);
  if (!bytes) return invalid_search("Invalid discovery cursor");
  // A cursor of another search order may hold other members; its version alone tells it apart.
  const nlohmann::json object = nlohmann::json::parse(*bytes, nullptr, false);
  const bool other_version = object.is_object() && object.contains("version") &&
                             object["version"].is_number_unsigned() && object["version"] != kDiscoveryCursorVersion;
  if (other_version)
    return invalid_search("Discovery cursor uses an earlier search order; restart the same query without cursor");
  auto cursor = codec::decode_text<DiscoveryCursor>(*bytes);
  if (!cursor || cursor->version != kDiscoveryCursorVersion) return invalid_search("Invalid discovery cursor");
  if (cursor->filter != fingerprint) return invalid_search("Discovery cursor belongs to another query or page size");
  if (cursor->catalogue != revision)
    return refuse_search(ErrorCode::RevisionConflict, "The visible catalogue changed; restart discovery");
  return cursor->offset;
}

api::ToolSummary summary_of(const api::OperationDescriptor& op, const std::set<std::string_view>& visible_ids) {
  api::ToolSummary summary;
  summary.operation = op.id;
  summary.tool_name = op.tool_name;
  summary.domain = op.guidance.domain;
  summary.description = op.description;
  summary.use_when = op.guidance.use_when;
  summary.effect = op.effect;
  for (const std::string& related : op.guidance.related_operations)
    if (visible_ids.contains(related)) summary.related_operations.push_back(related);
  return summary;
}

// Attaches the input contracts of the first items while the page stays within its two size bounds.
void attach_contracts(api::ToolSearchPage& page, const std::vector<const api::OperationDescriptor*>& ranked_page,
                      std::size_t schema_limit) {
  if (codec::to_text(page).size() > kContractFreePageBytes) return;
  const std::size_t count = std::min(schema_limit, page.items.size());
  for (std::size_t i = 0; i < count; ++i) {
    page.items[i].input_schema = ranked_page[i]->input_schema.get();
    if (codec::to_text(page).size() > kContractPageBytes) {
      page.items[i].input_schema.reset();
      return;
    }
  }
}

}  // namespace

VisibleCatalogue make_visible_catalogue(std::span<const api::OperationDescriptor> catalogue, bool read_only) {
  VisibleCatalogue visible;
  for (const api::OperationDescriptor& op : catalogue)
    if (!read_only || op.effect == api::Effect::Read) visible.operations.push_back(op);
  visible.revision = catalogue_revision(visible.operations);
  for (const api::OperationDescriptor& op : visible.operations) visible.words.push_back(operation_words(op));
  return visible;
}

const VisibleCatalogue& client_catalogue(bool read_only) {
  static const VisibleCatalogue full = make_visible_catalogue(api::operation_catalogue(), false);
  static const VisibleCatalogue reads = make_visible_catalogue(api::operation_catalogue(), true);
  return read_only ? reads : full;
}

std::vector<std::string> visible_domains(std::span<const api::OperationDescriptor> visible) {
  std::set<std::string> domains;
  for (const api::OperationDescriptor& op : visible) domains.insert(op.guidance.domain);
  return {domains.begin(), domains.end()};
}

std::string catalogue_revision(std::span<const api::OperationDescriptor> visible) {
  return api::catalogue_digest(visible);
}

std::string query_fingerprint(std::string_view normalized_query, const api::ToolSearchRequest& request,
                              std::span<const std::string> extra_terms) {
  nlohmann::json terms = nlohmann::json::array();
  for (const std::string& term : extra_terms) terms.push_back(term);
  const nlohmann::json material = nlohmann::json::array({
      kQueryFingerprintVersion,
      std::string(normalized_query),
      request.domain ? nlohmann::json(*request.domain) : nlohmann::json(nullptr),
      request.effect ? codec::to_value(*request.effect) : nlohmann::json(nullptr),
      request.limit.value,
      request.schema_limit.value,
      std::move(terms),
  });
  return core::sha256_hex(material.dump());
}

std::string encode_discovery_cursor(std::string_view catalogue, std::string_view filter, std::uint64_t offset) {
  return core::base64url_encode(codec::to_text(DiscoveryCursor{
      .version = kDiscoveryCursorVersion, .catalogue = std::string(catalogue), .filter = std::string(filter),
      .offset = offset}));
}

core::Result<api::ToolSearchPage> search_visible_catalogue(const VisibleCatalogue& catalogue,
                                                           const api::ToolSearchRequest& request,
                                                           std::span<const std::string> extra_terms,
                                                           std::size_t query_limit) {
  const std::span<const api::OperationDescriptor> visible = catalogue.operations;
  if (request.limit.value < 1 || request.limit.value > 100) return invalid_search("limit must be between 1 and 100");
  if (request.schema_limit.value > 3) return invalid_search("schema_limit must be between 0 and 3");
  if (request.query.size() > query_limit)
    return invalid_search(fmt::format("query exceeds {} UTF-8 bytes", query_limit));
  if (request.domain) {
    const std::vector<std::string> domains = visible_domains(visible);
    if (!std::binary_search(domains.begin(), domains.end(), *request.domain))
      return refuse_search(ErrorCode::InvalidArgument,
                    "Unknown visible capability domain; choose a listed domain or omit the filter",
                    nlohmann::json{{"argument_path", "domain"}, {"allowed_domains", domains}});
  }
  std::string normalized = lowercase_text(core::trim(request.query));
  const std::string& revision = catalogue.revision;
  const std::string fingerprint = query_fingerprint(normalized, request, extra_terms);
  std::uint64_t offset = 0;
  if (request.cursor) {
    auto read = read_cursor(*request.cursor, revision, fingerprint);
    if (!read) return std::unexpected(std::move(read).error());
    offset = *read;
  }

  const SearchQuery query = prepare_search_query(std::move(normalized), visible, extra_terms);
  std::vector<std::pair<std::uint64_t, const api::OperationDescriptor*>> ranked;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const api::OperationDescriptor& op = visible[i];
    if (request.domain && op.guidance.domain != *request.domain) continue;
    if (request.effect && op.effect != *request.effect) continue;
    const std::uint64_t score = relevance_score(query, op, catalogue.words[i]);
    if (score == 0 && !query.normalized.empty()) continue;
    ranked.emplace_back(score, &op);
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second->id < b.second->id;
  });
  if (offset > ranked.size()) return invalid_search("Discovery cursor is outside the result page");

  std::set<std::string_view> visible_ids;
  for (const api::OperationDescriptor& op : visible) visible_ids.insert(op.id);
  api::ToolSearchPage page;
  page.catalogue_revision = revision;
  page.matching_operations = ranked.size();
  std::vector<const api::OperationDescriptor*> ranked_page;
  const std::size_t end = std::min<std::size_t>(ranked.size(), offset + request.limit.value);
  for (std::size_t i = offset; i < end; ++i) {
    ranked_page.push_back(ranked[i].second);
    page.items.push_back(summary_of(*ranked[i].second, visible_ids));
  }
  if (end < ranked.size()) page.next_cursor = encode_discovery_cursor(revision, fingerprint, end);
  attach_contracts(page, ranked_page, request.schema_limit.value);
  return page;
}

api::ToolDomains visible_domain_counts(const VisibleCatalogue& visible) {
  std::map<std::string, std::uint64_t> counts;
  for (const api::OperationDescriptor& op : visible.operations) ++counts[op.guidance.domain];
  api::ToolDomains domains;
  domains.catalogue_revision = visible.revision;
  for (const auto& [id, count] : counts)
    domains.items.push_back(
        api::ToolDomain{.id = id, .description = std::string(api::domain_description(id)), .operation_count = count});
  return domains;
}

}  // namespace quillet::application_api::reads
