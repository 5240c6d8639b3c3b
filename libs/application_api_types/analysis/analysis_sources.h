// The sources of a deep analysis: versioned memo references, or a whole read result passed straight on (a
// document page, a semantic search page, a memo page), or inputs supplied by the caller.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/core_types/document_read.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/semantic_search/semantic_search.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// One memo an analysis reads, at the revision it must read.
struct AnalysisSource {
  std::string memo_id;
  std::string expected_revision;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const AnalysisSource&) const = default;
};
const core::json::RecordSpec& describe(const AnalysisSource*);

// Inputs the caller supplies by name; they name no memo.
struct ProvidedInputs {
  std::map<std::string, nlohmann::json> inputs;
  bool operator==(const ProvidedInputs&) const = default;
};
const core::json::RecordSpec& describe(const ProvidedInputs*);

// Chosen by the shape of the value, and only the chosen form is read: an array is a list of references; an
// object with `memo` a document page, one with `ranked_match_count` a semantic search page, one with `inputs`
// provided inputs (keys tested in this order); anything else is read as a memo page. A failure inside the form
// is reported at the sources themselves.
using AnalysisSources =
    std::variant<std::vector<AnalysisSource>, DocumentSnapshot, SemanticSearchPage, MemoPage, ProvidedInputs>;
const core::json::KeyedSpec& describe(const AnalysisSources*);

// The input of analysis.deep_analyze. No count, length or size rule at this level. Closed.
struct AnalysisRequest {
  std::string goal;
  AnalysisSources sources;
  std::string idempotency_key;
  bool operator==(const AnalysisRequest&) const = default;
};
const core::json::RecordSpec& describe(const AnalysisRequest*);

// The memos that `sources` names, one reference per memo in the form's own order: a document page gives its
// memo at its revision and layer, a page of memos or hits gives each memo's source layer at its revision, and
// provided inputs give none. The memo id and revision supplied are not authority: the analysis rereads storage.
std::vector<AnalysisSource> memo_references(const AnalysisSources& sources);

}  // namespace quillet::application_api_types
