#include "memos/column_errors.h"

#include <fmt/format.h>

#include "core/sqlite.h"

namespace quillet::memos {

namespace {

std::string_view type_name(core::ColumnType type) {
  switch (type) {
    case core::ColumnType::integer: return "Integer";
    case core::ColumnType::real: return "Real";
    case core::ColumnType::text: return "Text";
    case core::ColumnType::blob: return "Blob";
    case core::ColumnType::null: return "Null";
  }
  return "Null";
}

}  // namespace

core::Error invalid_column_type(core::ColumnType type, int column, std::string_view name) {
  return core::Error(fmt::format("Invalid column type {} at index: {}, name: {}", type_name(type), column, name));
}

}  // namespace quillet::memos
