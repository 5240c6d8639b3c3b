#include "documents/store/document_rows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/sqlite.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

using RowValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

std::vector<std::string_view> split_names(std::string_view list) {
  std::vector<std::string_view> names;
  for (;;) {
    const std::size_t comma = list.find(',');
    names.push_back(list.substr(0, comma));
    if (comma == std::string_view::npos) return names;
    list.remove_prefix(comma + 1);
  }
}

core::Result<RowValue> row_value(const json& value, std::string_view column) {
  switch (value.type()) {
    case json::value_t::null:
      return nullptr;
    case json::value_t::boolean:
      return std::int64_t{value.get<bool>() ? 1 : 0};
    case json::value_t::number_integer:
      return value.get<std::int64_t>();
    case json::value_t::number_unsigned: {
      const std::uint64_t number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<double>(number);
      }
      return static_cast<std::int64_t>(number);
    }
    case json::value_t::number_float:
      return value.get<double>();
    case json::value_t::string:
      return value.get<std::string>();
    default:
      return core::fail("Unexpected structured value in " + std::string(column));
  }
}

}  // namespace

core::Result<void> upsert_document_row(core::Connection& db, std::string_view table, std::string_view columns,
                                       const json& row, std::string_view conflict_target) {
  if (!row.is_object()) return core::fail("Expected document object");
  std::vector<std::string_view> kept;
  for (std::string_view column : split_names(columns)) {
    if (row.contains(column)) kept.push_back(column);
  }
  if (kept.empty()) return core::fail("Missing document fields");
  std::vector<RowValue> values;
  values.reserve(kept.size());
  for (std::string_view column : kept) values.push_back(QUILLET_TRY(row_value(*row.find(column), column)));

  const std::vector<std::string_view> keys = split_names(conflict_target);
  std::string names;
  std::string placeholders;
  std::string updates;
  for (std::string_view column : kept) {
    if (!names.empty()) {
      names += ',';
      placeholders += ',';
    }
    names += column;
    placeholders += '?';
    if (std::find(keys.begin(), keys.end(), column) != keys.end()) continue;
    if (!updates.empty()) updates += ',';
    updates.append(column).append("=excluded.").append(column);
  }
  std::string sql = "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + placeholders +
                    ") ON CONFLICT(" + std::string(conflict_target) + ") " +
                    (updates.empty() ? std::string("DO NOTHING") : "DO UPDATE SET " + updates);
  core::Statement st = QUILLET_TRY(db.prepare(sql));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    QUILLET_TRY(std::visit([&](const auto& value) { return st.bind(index, value); }, values[i]));
  }
  QUILLET_TRY(st.step());
  return {};
}

core::Result<const json*> json_array_field(const json& value, std::string_view key) {
  if (value.is_object()) {
    const auto found = value.find(key);
    if (found != value.end() && found->is_array()) return &*found;
  }
  return core::fail("Missing " + std::string(key));
}

}  // namespace quillet::documents
