// The retained areas of the document store: everything besides the library that the user may still want back
// (previous versions, Trash, conflict copies, the exchange area's copies, conflicts and last-agreed versions, and
// editor drafts). Whatever deletes data that documents may point at walks them first, and holds back when it
// cannot read them with certainty.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/shared_folders/placement.h"

namespace quillet::documents {

// The retained areas, relative to the store's root, in the order every walk takes them.
inline constexpr std::array<std::string_view, 7> kRetainedAreas = {
    "recovery", "trash", "conflicts", "exchange/copies", "exchange/conflicts", "exchange/baseline",
    "editing-recovery"};

// Called with each document found and its path relative to the store's root ("/" between segments).
using RetainedDocumentVisitor = std::function<void(std::string_view relative_path, Document document)>;

// Walks `dir` (depth 0 for an area) depth first in the file system's order and hands every document file (a name
// whose extension, after a "." that is not its first character, is exactly "md" or "json") to `visit`, read and
// verified. A missing folder holds nothing. Deferrals: "Retained document layout changed; cleanup deferred" (the
// folder is not a plain folder), "Unknown retained document layout; cleanup deferred" (depth 6 or more),
// "Retained document link; cleanup deferred" (a link anywhere), "Retained document is not a regular file; cleanup
// deferred" (a document name on something else). Reading and decoding errors and I/O errors come back as they are.
core::Result<void> walk_retained_documents(const std::filesystem::path& store_dir, const std::filesystem::path& dir,
                                           int depth, const RetainedDocumentVisitor& visit);

// Every document of every retained area of `store_dir`, keyed by its path relative to the root; the first
// deferral or error of the walk is returned.
core::Result<DocumentMap> collect_retained_documents(const std::filesystem::path& store_dir);

// Adds the document's asset references (document_asset_references) to `referenced`, and for a run whose metadata
// "trace" is a text of at least 6 bytes ending ".jsonl", that text to `traces`.
void collect_asset_references(const Document& document, std::set<std::string>& traces,
                              std::set<std::string>& referenced);

// Adds the id of a run document to `run_ids`.
void collect_run_ids(const Document& document, std::set<std::string>& run_ids);

// Deletes the legacy trace files ("library/" + trace name) that run documents of the library or of a retained area
// name and that no document references as an asset, in one pending batch. The first deferral or error of the walk
// is returned before anything is deleted; trace names that do not resolve as assets, or whose file is not a
// regular file, are passed over. The run documents keep their "trace" member.
core::Result<void> cleanup_legacy_run_traces(const std::filesystem::path& store_dir, const DocumentMap& library);

}  // namespace quillet::documents
