// The catalogue search behind tools.search: which operations a client sees, the revision of that list, and one
// ranked, paged search over it with a cursor bound to the query, both filters and both page sizes.
//
// Pure functions of their arguments; the catalogue itself is immutable, so they run on any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/discovery/tool_search.h"
#include "application_api/reads/operation_scoring.h"
#include "application_api_types/operation_descriptor.h"
#include "core/error.h"

namespace quillet::application_api::reads {

// The cursor's search order; a cursor of another version is refused.
inline constexpr std::uint64_t kDiscoveryCursorVersion = 5;
// The query fingerprint's leading number (the scoring rules it is bound to).
inline constexpr std::uint64_t kQueryFingerprintVersion = 25;
inline constexpr std::size_t kDiscoveryQueryLimit = 1024;
inline constexpr std::size_t kDiscoveryCursorLimit = 1024;
// Contracts are attached only to a page that is at most this long without them ...
inline constexpr std::size_t kContractFreePageBytes = 8192;
// ... and only while it stays at most this long with them.
inline constexpr std::size_t kContractPageBytes = 32768;

// The operations a client sees and the revision of that list.
struct VisibleCatalogue {
  std::vector<application_api_types::OperationDescriptor> operations;
  std::string revision;
  std::vector<OperationWords> words;  // of each operation, in the same order
};

// The operations of `catalogue` in its order (for a read-only client only those whose effect is read), with
// their revision.
VisibleCatalogue make_visible_catalogue(std::span<const application_api_types::OperationDescriptor> catalogue,
                                        bool read_only);

// The process catalogue as a full or a read-only client sees it; each is built once, on first use, and then
// shared by every thread.
const VisibleCatalogue& client_catalogue(bool read_only);

// The distinct discovery domains of `visible`, ascending in byte order.
std::vector<std::string> visible_domains(std::span<const application_api_types::OperationDescriptor> visible);

// Lower-case hex SHA-256 of the compact JSON array of the visible descriptors ("[]" when none).
std::string catalogue_revision(std::span<const application_api_types::OperationDescriptor> visible);

// Lower-case hex SHA-256 of [25, normalised query, domain or null, effect or null, limit, schema_limit, extra
// terms] as compact JSON.
std::string query_fingerprint(std::string_view normalized_query,
                              const application_api_types::ToolSearchRequest& request,
                              std::span<const std::string> extra_terms);

// The text of a cursor: unpadded base64url of {"version","catalogue","filter","offset"} as compact JSON.
std::string encode_discovery_cursor(std::string_view catalogue, std::string_view filter, std::uint64_t offset);

// One page of the ranked search. Refusals (INVALID_ARGUMENT unless noted), in the order they are checked:
// "limit must be between 1 and 100"; "schema_limit must be between 0 and 3"; "query exceeds <limit> UTF-8 bytes";
// a domain no visible operation has ("Unknown visible capability domain; choose a listed domain or omit the
// filter", details argument_path and allowed_domains); a cursor that is too long or does not decode ("Invalid
// discovery cursor"), of another version ("Discovery cursor uses an earlier search order; restart the same query
// without cursor"), of another fingerprint ("Discovery cursor belongs to another query or page size"), of another
// revision (REVISION_CONFLICT "The visible catalogue changed; restart discovery"), or past the ranked list
// ("Discovery cursor is outside the result page").
core::Result<application_api_types::ToolSearchPage> search_visible_catalogue(
    const VisibleCatalogue& visible,
    const application_api_types::ToolSearchRequest& request, std::span<const std::string> extra_terms,
    std::size_t query_limit);

// The tools.domains answer over the visible operations: one entry per domain, ascending by id.
application_api_types::ToolDomains visible_domain_counts(const VisibleCatalogue& visible);

}  // namespace quillet::application_api::reads
