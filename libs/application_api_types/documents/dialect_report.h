// What the installed editor saw when it parsed one memo text: the report that every writer of memo text obtains
// from the hidden renderer before it validates the text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

// One selection the editor found, with its comment value: none, a legacy comment, or a discussion in its
// canonical serialisation. Open: members it does not have are skipped.
struct RenderedSelection {
  std::string selection_id;
  std::optional<std::string> comment;
  bool operator==(const RenderedSelection&) const = default;
};
const core::json::RecordSpec& describe(const RenderedSelection*);

struct DialectReport {
  std::string content_digest;  // sha256_hex of the UTF-8 bytes of the text the editor parsed
  std::string dialect_version;
  std::vector<std::string> node_types;
  core::json::Size rendered_diagrams;
  std::vector<RenderedSelection> selections;
  bool operator==(const DialectReport&) const = default;
};
const core::json::RecordSpec& describe(const DialectReport*);

}  // namespace quillet::application_api_types
