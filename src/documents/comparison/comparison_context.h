// The context of one side of a comparison: the related documents that explain it (its folder and the folders
// above, its labels, linked memos, the memo it belongs to, the memos that hold passages its selections link to,
// the memos of a label) and in plain words what was left out. Bounded so that a richly linked memo cannot make a
// comparison slow; it never fails.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/comparison/comparison_side.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

inline constexpr std::size_t kContextVisitedPaths = 64;
inline constexpr std::size_t kContextRelatedDocuments = 64;
inline constexpr std::size_t kContextConsideredPaths = 256;
inline constexpr std::size_t kContextMemosPerLabel = 20;
inline constexpr std::size_t kContextTextChars = 20000;

// Reads the document file at a relative path of the place a side came from.
using ComparisonDocumentSource = std::function<core::Result<std::string>(std::string_view relative_path)>;

// Replaces the side's context (does nothing for a side without metadata). Paths are read only when they are among
// `available`, which the caller lists from the same place, so ids that would name a path outside it are reported
// unavailable and never read. Memos of linked selections and of a label come from `database` (left out when it is
// not open or a query fails).
void gather_comparison_context(ComparisonSide& side, const std::vector<std::string>& available,
                               const ComparisonDocumentSource& source, db::AppDatabase& database);

// {"id", "kind", "metadata": the comparison value, "text": the first 20000 characters of the body, "truncated"}.
nlohmann::json related_document_json(const Document& document);

// The relative paths of the regular files with UTF-8 names under "notes", "folders", "labels" and "runs" of
// `library_dir` (links skipped); an existing folder that cannot be opened is an error.
core::Result<std::vector<std::string>> list_library_documents(const std::filesystem::path& library_dir);

// The source that reads files below `library_dir` with read_document_file.
ComparisonDocumentSource library_document_source(std::filesystem::path library_dir);

}  // namespace quillet::documents
