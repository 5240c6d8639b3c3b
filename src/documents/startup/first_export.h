// The first export of the application database into the document store: every memo, folder, report and label
// the database holds becomes a document file of the library, and the marker "initialized.json" records that the
// store has been written. After it, the document files own the data.
//
// Runs on the application database connection that the store's start holds; opens no transaction of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/shared_folders/placement.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The marker's name in the store and its exact content.
inline constexpr std::string_view kStoreMarkerName = "initialized.json";
inline constexpr std::string_view kStoreMarkerContent = "{\"format\":1}\n";
// The safety copy of a database of the earlier layout, made by the first export.
inline constexpr std::string_view kMigrationCopyName = "migration.db";

inline constexpr std::string_view kCaseCollision =
    "Document identities differ only by letter case; migration cannot safely store both files";
inline constexpr std::string_view kVerificationFailed =
    "Document migration verification failed; original database retained";

// The documents of `memos` (notes), `memo_groups` (folders), `agent_reports` (runs), `tags` and `categories`
// (labels), in that order and each by ascending id, keyed by relative path, with their checksums. Rows the
// projection declines (a report neither completed nor failed, the folder root) are skipped. Fails with
// kCaseCollision when two paths are equal after folding A-Z to lower case, or with the projection's error.
core::Result<DocumentMap> project_database_documents(core::Connection& c);

// The library files of `documents` in key order: ("library/" + relative path, the file text), each document's
// checksum verified first. The first error is returned.
core::Result<std::vector<std::pair<std::string, std::string>>> encode_library_files(const DocumentMap& documents);

// True when both maps have the same keys and, per key, equal format, kind, id, metadata (as JSON values), body
// and checksum.
bool document_maps_equal(const DocumentMap& a, const DocumentMap& b);

// The moments of the export at which a test may make it fail, in the order they come.
enum class ExportStep { documents_written, verified, marker };
using ExportProbe = std::function<core::Result<void>(ExportStep)>;

// Exports the database into the store at `root` (created owner-only when missing). For a database of the earlier
// layout, first copies it into "migration.db" (owner-only, "VACUUM INTO") unless that file exists. Writes the
// projected documents in one pending batch, reads the library back and compares (kVerificationFailed), checks
// every asset the documents refer to, records every plan as active since 1970-01-01T00:00:00Z (plans with a
// record keep theirs) and the documents' checksums, and only then writes the marker in a batch of its own. So a
// failed check leaves no marker: the database stays as it was and the next start exports again.
core::Result<void> export_database_to_store(core::Connection& c, const std::filesystem::path& root, bool earlier_layout,
                                            const ExportProbe& probe = {});

}  // namespace quillet::documents
