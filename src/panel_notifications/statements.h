// Small statement helpers shared by the inbox's sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/sqlite.h"

namespace quillet::panel_notifications {

inline constexpr std::string_view kMemoRowPrefix = "memo-panel:";

// Whether an inbox row id names a memo row: "memo-panel:" and at least that long.
inline bool is_memo_row_id(std::string_view id) { return id.starts_with(kMemoRowPrefix); }

// Prepares `sql`, binds `args` as ?1, ?2, ... and steps once.
template <class... Args>
core::Result<void> run_statement(core::Connection& c, const char* sql, const Args&... args) {
  core::Statement statement = QUILLET_TRY(c.prepare(sql));
  if constexpr (sizeof...(Args) > 0) QUILLET_TRY(statement.bind_all(args...));
  QUILLET_TRY(statement.step());
  return {};
}

// The first column of every row as text.
template <class... Args>
core::Result<std::vector<std::string>> first_text_column(core::Connection& c, const char* sql, const Args&... args) {
  core::Statement statement = QUILLET_TRY(c.prepare(sql));
  if constexpr (sizeof...(Args) > 0) QUILLET_TRY(statement.bind_all(args...));
  std::vector<std::string> values;
  QUILLET_TRY(statement.for_each_row([&](const core::Statement& row) -> core::Result<void> {
    values.push_back(QUILLET_TRY(row.read<std::string>(0)));
    return {};
  }));
  return values;
}

}  // namespace quillet::panel_notifications
