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

// Tried in this order: references, a document page, a semantic search page, a memo page, provided inputs.
using AnalysisSources =
    std::variant<std::vector<AnalysisSource>, DocumentSnapshot, SemanticSearchPage, MemoPage, ProvidedInputs>;
const core::json::UntaggedSpec& describe(const AnalysisSources*);

// The memos that `sources` names, one reference per memo in the form's own order: a document page gives its
// memo at its revision and layer, a page of memos or hits gives each memo's source layer at its revision, and
// provided inputs give none. The memo id and revision supplied are not authority: the analysis rereads storage.
std::vector<AnalysisSource> memo_references(const AnalysisSources& sources);

}  // namespace quillet::application_api_types
