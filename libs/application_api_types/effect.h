// The side-effect class of an application operation.
#pragma once

#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class Effect { Read, Write, Execute };
const core::json::UnitEnumSpec& describe(const Effect*);

}  // namespace quillet::application_api_types
