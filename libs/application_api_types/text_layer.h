// The text layer of a memo that an edit or a draft concerns.
#pragma once

#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class TextLayer { Source, Processed };
const core::json::UnitEnumSpec& describe(const TextLayer*);

}  // namespace quillet::application_api_types
