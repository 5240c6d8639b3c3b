// The results of a deep analysis: the finished analysis with what it covered (each memo source and each named
// input with a digest and a size), or the acceptance of the durable job that will produce it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "application_api_types/jobs/job_submission.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The status word of a finished analysis.
enum class AnalysisCompletionStatus { Completed };
const core::json::UnitEnumSpec& describe(const AnalysisCompletionStatus*);

// One analysed memo source: the revision and layer read, and the digest and size of that text. Closed.
struct AnalysisProvenance {
  std::string memo_id;
  std::string revision;
  std::string title;
  TextLayer text_layer = TextLayer::Source;
  std::string content_digest;
  core::json::Size byte_count;
  bool operator==(const AnalysisProvenance&) const = default;
};
const core::json::RecordSpec& describe(const AnalysisProvenance*);

// One analysed named input, by the name the request gave it. Closed.
struct AnalysisInputProvenance {
  std::string name;
  std::string content_digest;
  core::json::Size byte_count;
  bool operator==(const AnalysisInputProvenance&) const = default;
};
const core::json::RecordSpec& describe(const AnalysisInputProvenance*);

// A finished analysis; `operation_id` names the durable result that operations.result_read pages. `inputs` is
// left out when empty. Open.
struct AnalysisCompletedResult {
  AnalysisCompletionStatus status = AnalysisCompletionStatus::Completed;
  std::string operation_id;
  std::string coverage;
  std::vector<AnalysisProvenance> sources;
  std::vector<AnalysisInputProvenance> inputs;
  nlohmann::json result;
  bool operator==(const AnalysisCompletedResult&) const = default;
};
const core::json::RecordSpec& describe(const AnalysisCompletedResult*);

// What analysis.deep_analyze answers: the finished analysis when it ran inline, or the accepted job. The two
// carry no tag; their keys tell them apart.
using AnalysisResult = std::variant<AnalysisCompletedResult, JobSubmissionResult>;
const core::json::UntaggedSpec& describe(const AnalysisResult*);

}  // namespace quillet::application_api_types
