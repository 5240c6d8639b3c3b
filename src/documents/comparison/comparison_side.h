// One version of one document in a comparison, with the related documents and issues gathered for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillet::documents {

// The related documents (in ascending byte order of their paths) and what was left out or failed.
struct ComparisonContext {
  std::vector<nlohmann::json> documents;
  std::vector<std::string> issues;
};

struct ComparisonSide {
  std::string path;                        // the relative document path
  std::optional<nlohmann::json> metadata;  // absent when the bytes are no document
  ComparisonContext context;
  bool missing = false;
  std::string text;
  bool verified = false;   // the bytes carry a checksum that matches their content
  bool truncated = false;
  std::string version;     // the review fingerprint of the bytes
  bool mergeable = false;  // a note
};

// The side of `bytes` read at `path`, with an empty context.
ComparisonSide build_comparison_side(std::string_view path, std::string_view bytes);

}  // namespace quillet::documents
