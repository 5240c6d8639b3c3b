// The contract of `memos.search_semantic`: the request, and the page of ranked hits that also reads back as
// strictly as a request (analysis requests take whole result pages as sources).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The fields travel unchecked; the search trims the query and checks the page size, the time bounds and the
// cursor.
struct SemanticSearchRequest {
  std::string query;
  std::optional<std::string> created_after;
  std::optional<std::string> created_before;
  std::vector<std::string> tag_ids;
  std::vector<std::string> category_ids;
  SharedFolderScope shared_folder_scope = AllScope{};
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const SemanticSearchRequest&) const = default;
};
const core::json::RecordSpec& describe(const SemanticSearchRequest*);

struct SemanticSearchHit {
  MemoSnapshot memo;
  std::optional<std::uint8_t> match_percent;  // none when the search gives no percentage for the hit
  bool operator==(const SemanticSearchHit&) const = default;
};
const core::json::RecordSpec& describe(const SemanticSearchHit*);

struct SemanticSearchPage {
  std::vector<SemanticSearchHit> items;  // in rank order
  core::json::Size ranked_match_count;   // matches ranked within the candidate set, not over the whole library
  core::json::Size candidate_limit;      // the bound on the ranked candidate set
  std::optional<std::string> next_cursor;
  bool operator==(const SemanticSearchPage&) const = default;
};
const core::json::RecordSpec& describe(const SemanticSearchPage*);

}  // namespace quillet::application_api_types
