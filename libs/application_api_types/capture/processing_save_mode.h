// Where the result of a processing run goes: a review draft that needs an explicit save (the default), or a
// saved memo.
#pragma once

#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class ProcessingSaveMode { ReviewDraft, SavedMemo };
const core::json::UnitEnumSpec& describe(const ProcessingSaveMode*);

}  // namespace quillet::application_api_types
