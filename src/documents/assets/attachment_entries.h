// The attachment entries of a memo document (the objects of its "files" list, each with at least "id" and
// "filename"; the projection adds "asset" and, for drawings, "dependencies"): pairing the entries of two versions
// of one document, remembering which asset a file name had, and the context of a failed capture.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::documents {

// The first element of `entries` (a JSON array; anything else holds none) that is an object whose "id" and
// "filename" both equal those of `entry`, a missing member counting as null on both sides; null when none does.
const nlohmann::json* find_matching_file_entry(const nlohmann::json& entries, const nlohmann::json& entry);

// As find_matching_file_entry, failing with "Reviewed attachment projection changed" when no entry matches.
core::Result<const nlohmann::json*> require_reviewed_file_entry(const nlohmann::json& entries,
                                                                const nlohmann::json& entry);

// File name -> the asset its first entry named, or none when that entry named no asset (as text).
using PreviousAssets = std::map<std::string, std::optional<std::string>, std::less<>>;

// Records the "asset" of `entry` for `filename` unless the name is already recorded: the first entry of a name
// wins.
void record_previous_asset(PreviousAssets& previous, std::string_view filename, const nlohmann::json& entry);

// A failed capture as "Cannot capture attachment <filename>", the failure kept as its cause.
core::Error with_capture_context(core::Error failure, std::string_view filename);

}  // namespace quillet::documents
