// The processing options of a memo (its "config_json" text) as they travel inside its document: only the known
// option keys with simple values, in ascending key order, as compact JSON. The memo projection and the import
// of memo documents both normalise with it, and the result is part of the document's checksum.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::documents {

// Whether the option `name` with `value` travels in a document: "sourceType" only as "recording", "file" or
// "text"; the nineteen option keys (camel-case and snake-case forms, "style" once) when the value is null, a
// boolean or a text; nothing else.
bool keep_processing_config_member(std::string_view name, const nlohmann::json& value);

// The kept members of the JSON object `text`, sorted, as compact JSON ("{}" when none is kept). Text that is
// not JSON fails with the JSON reader's error, JSON that is not an object with "Invalid processing
// configuration".
core::Result<std::string> normalize_processing_config(std::string_view text);

}  // namespace quillet::documents
