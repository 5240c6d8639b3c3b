// The error the memo row readers give for a column whose value has an unexpected type.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::core {
enum class ColumnType;
}

namespace quillet::memos {

// "Invalid column type <type> at index: <column>, name: <name>", the type being "Integer", "Real", "Text",
// "Blob" or "Null".
core::Error invalid_column_type(core::ColumnType type, int column, std::string_view name);

}  // namespace quillet::memos
