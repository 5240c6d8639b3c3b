// Importing documents from outside the database (a sync batch, a conflict resolution, a backup, a Trash restore)
// into the document store and the application database, all or nothing.
//
// An import first proves that the documents may be stored: each local version the caller reviewed is still
// there, checksums and attachments verify, no two paths differ only in ASCII letter case, and the database
// projection succeeds in a savepoint that is always rolled back. Then the files are committed in one pending
// batch and the rows written in one transaction. Between the two the database's document-commit mark is set, so
// that a failure in between is repaired from the files on the next storage access.
//
//   ImportRequest request{.documents = {doc}, .expected_local = {{"notes/a.md", std::nullopt}}};
//   auto ids = database.with_connection([&](core::Connection& c) {
//     return import_documents_into_database(database, c, std::move(request));
//   });
//
// Threads: runs on the caller's blocking thread with the application-database lock held by the caller
// (import_documents takes it itself); the pending lock is taken after it while the batch is committed.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/shared_folders/routing_delta.h"
#include "documents/store/rebuild.h"
#include "documents/store/file_batch.h"
#include "documents/store/store.h"

namespace quillet::core {
class Connection;
}
namespace quillet::db {
class AppDatabase;
}

namespace quillet::documents {

class PendingBatch;

// For every path the caller reviewed: the checksum of the local document it saw, or none when it saw none.
using ExpectedLocal = std::map<std::string, std::optional<std::string>>;

// Further file writes asked for inside the import's rehearsal; it sees the database as if the import had
// happened, and its own database changes are rolled back.
using ImportReviewHook =
    std::function<core::Result<std::vector<DocumentFileChange>>(core::Connection&, const std::vector<Document>&)>;

struct ImportRequest {
  std::vector<Document> documents = {};
  ExpectedLocal expected_local = {};
  std::vector<DocumentFileChange> writes = {};  // committed first, in the same batch
  bool archive_previous = true;                 // keep a replaced local version under "recovery/"; else remove one
  ImportReviewHook review_hook = {};            // optional, called at most once
  RoutingDelta routing = {};
};

// The routing an import carries, computed under the database lock: none skips the import.
struct RoutedWrites {
  RoutingDelta routing = {};
  std::vector<DocumentFileChange> writes = {};
};
using RoutingProducer = std::function<core::Result<std::optional<RoutedWrites>>(core::Connection&)>;

// One item of a reviewed deletion (see reviewed_deletions.h): the path, the checksum the user reviewed, and
// whether it is a label removed because nothing uses it.
struct ReviewedDeletion {
  std::string path;
  std::string checksum;
  bool unused_dependency = false;
};

// A caller that already holds the database for a larger operation: its own import and reviewed-deletion
// operations run on the connection it holds and keep the contracts of import_documents_into_database and
// apply_reviewed_deletions.
class RepositoryBoundary {
 public:
  virtual ~RepositoryBoundary() = default;
  // Calls `producer` once with its connection, then imports like import_documents; false when the producer
  // yielded nothing.
  virtual core::Result<bool> import_documents(std::vector<Document> documents, ExpectedLocal expected_local,
                                              const RoutingProducer& producer) = 0;
  // The refused items by path, as apply_reviewed_deletions answers.
  virtual core::Result<std::map<std::string, std::string>> apply_reviewed_deletion(const ReviewedDeletion& item) = 0;
};

// Imports `request` on `c`, the connection of `database`, whose lock the caller holds outside any transaction.
// Returns the ids of the incoming documents in input order. Files are written in this order: the request's writes;
// per document a previous version of the replaced local document ("recovery/<path>", unless blank or equivalent),
// the document with its checksum ("library/<path>"), without `archive_previous` the removal of "recovery/<path>",
// and the retirement of a Trash copy (retire_trash_copy: it becomes "recovery/<path>" and "trash/<path>" is
// removed; a Trash copy stays in the Trash when the replaced local document already took "recovery/<path>", so
// that neither copy is lost); the deletion queue when an intent was withdrawn; the review hook's writes; the
// device commit of a non-empty routing.
//
// Failures, all before anything is written unless noted: the replay's or commit's error; the library read's
// error; "Local document changed during sync; review it again" (an announced local version is gone or changed, or
// an incoming path is not announced); "Document is incomplete or modified outside the app; import it explicitly";
// "Referenced attachment has not arrived" and the asset checks' errors; "Document identities differ only by
// letter case; cannot safely store them on every platform"; "Shared attachment changed; restore its other
// version separately"; the rehearsal's error (a refused projection, the review hook, the savepoint statements);
// after the files were committed, the transaction's error, with the document-commit mark left set.
core::Result<std::vector<std::string>> import_documents_into_database(
    db::AppDatabase& database, core::Connection& c, ImportRequest request,
    const DocumentAppliers& appliers = default_document_appliers());

// The ordinary entry: with a boundary, the boundary imports, and its producer first replays and commits on the
// boundary's connection. Otherwise under the lock of `database` ("App database not initialized. Call db::init()
// first."): replay, commit, the producer (none: false, nothing imported), then the import with `archive_previous`
// and the producer's routing and writes. True when imported.
core::Result<bool> import_documents(db::AppDatabase& database, std::vector<Document> documents,
                                    ExpectedLocal expected_local, const RoutingProducer& producer,
                                    RepositoryBoundary* boundary = nullptr);
// The same on the process-wide database.
core::Result<bool> import_documents(std::vector<Document> documents, ExpectedLocal expected_local,
                                    const RoutingProducer& producer, RepositoryBoundary* boundary = nullptr);

// Brings one document back from the Trash: the import on `database` (under its lock) of that document alone,
// with no live file expected at its path, a replaced version kept, no review and no routing. The import's
// failures come back as they are.
core::Result<void> import_restored_document(db::AppDatabase& database, const Document& document);

// Appends "device-commits/<new uuid>.json" with a device commit that holds only `routing` and returns its id;
// nothing and none for an empty routing.
core::Result<std::optional<std::string>> write_routing_device_commit(const RoutingDelta& routing,
                                                                     std::vector<DocumentFileChange>& writes);

// The documents by relative path; of two with the same path the later one in `documents` stays.
DocumentMap index_documents_by_path(const std::vector<Document>& documents);

// Adds to `writes` what entering `incoming` into the library does to a Trash copy at "trash/<path>": the copy
// becomes the previous version ("recovery/<path>", unless it is a blank note or equivalent to `incoming`) and its
// removal follows. No Trash copy: nothing. A Trash copy that cannot be read or decoded fails with that error and
// adds nothing.
core::Result<void> retire_trash_copy(const Document& incoming, std::vector<DocumentFileChange>& writes);

// Runs `body` inside the savepoint `name` (a fixed identifier, written into the statements as it is) and always
// undoes it: "ROLLBACK TO" and "RELEASE" run as two statements,
// each checked. When either fails on a connection that had no transaction open before, the transaction is rolled
// back whole, so the connection never stays inside a transaction. The first error of: the savepoint statement,
// the rollback, the release, the body.
core::Result<void> rehearse_in_savepoint(core::Connection& c, std::string_view name,
                                         const std::function<core::Result<void>()>& body);

}  // namespace quillet::documents
