// Attachments between the local store and a Shared folder: bringing a referenced attachment in from the folder,
// verified, and the inputs of the cleanup that removes from a folder the attachments its deletion requests name
// and no document needs any more. Attachments are content-addressed ("assets/<sha256>.<ext>"), under the same name
// locally (document-store/library) and in the folder.
//
// Everything runs on the caller's sync thread; only settle_folder_asset_deletions takes the database lock.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "documents/codec/document.h"
#include "documents/codec/folder_sync_state.h"
#include "documents/store/asset_deletions.h"

namespace quillet::db {
class AppDatabase;
}

namespace quillet::sync {

using documents::SyncAssetObserved;
using documents::SyncEntry;

// The folder's content as last listed: name -> stamp.
using SyncListing = std::map<std::string, SyncEntry>;
// Attachment name -> the stamps seen when it was last fetched or verified.
using ObservedAttachments = std::map<std::string, SyncAssetObserved>;
// The folder's file operations, supplied by the sync engine: the stamp of a file, and its copy to a local path.
using StatSharedFile = std::function<core::Result<SyncEntry>(std::string_view name)>;
using ReadSharedFile = std::function<core::Result<void>(std::string_view name, const std::filesystem::path& local)>;
// Attachment name -> deletion request.
using AssetRequests = std::map<std::string, documents::AssetRequest>;

// Brings the attachment `name` into the local store: "Referenced attachment has not arrived yet" when the listing
// lacks it; an invalid name fails with the name check. An unchanged folder entry and local file (as observed) are
// neither read nor verified; with a changed local file only the local copy is verified. Otherwise the folder's
// file is copied to "exchange/asset-<uuid>.tmp" (removed in every case), checked against the listing before
// ("Attachment changed after listing; sync will retry") and after the copy ("Attachment changed during reading; sync
// will retry"), verified, and installed when there is no local copy (an existing one is never replaced, but verified
// unless observed unchanged). The observed record is stored last; a failure stores none and installs nothing.
core::Result<void> fetch_referenced_attachment(const StatSharedFile& stat, const ReadSharedFile& read,
                                               std::string_view name, const SyncListing& listing,
                                               ObservedAttachments& observed);

// The deletion requests of the folder at `location` (by its location digest); empty without a file or entry.
core::Result<AssetRequests> load_folder_asset_deletions(std::string_view location);

// Removes from the requests of the folder at `location` those `completed` holds equal (same form, token and file
// names), under the database lock after the replay, and writes the requests file (removed when nothing remains);
// nothing is written when nothing was removed.
core::Result<void> settle_folder_asset_deletions(db::AppDatabase& database, std::string_view location,
                                                 const AssetRequests& completed);

// The document files of a listing (in listing order) by name; "assets/" names are skipped. "Unknown cloud file;
// attachment cleanup deferred" for any other name that is not a document file, "Duplicate cloud entry; attachment
// cleanup deferred" for a name listed twice.
core::Result<SyncListing> index_cloud_documents(const std::vector<SyncEntry>& listing);

// The attachment names a document's texts link to: of its attachment file names ("files"), those that stand as a
// link target in its body or in a "memo" text layer that differs from the body.
std::set<std::string> document_linked_attachments(const documents::Document& document);

// Adds what `document` needs: its asset references, the attachment names its texts link to, and the file names
// of its "files" entries that have a text "asset" and a text "filename".
void collect_document_attachments(const documents::Document& document, std::set<std::string>& referenced,
                                  std::set<std::string>& file_names, std::set<std::string>& linked);

// What the documents still need, as collect_document_attachments gathers it.
struct AttachmentNeeds {
  std::set<std::string> referenced;
  std::set<std::string> file_names;
  std::set<std::string> linked;
};

// Adds the needs of every retained document of the store: "recovery", "trash", "conflicts", "exchange/copies",
// "exchange/conflicts", "exchange/baseline" and "editing-recovery", in that order (a missing one adds nothing).
// Stops at the walk's first failure: "Retained document link; cleanup deferred", "Retained document is not a
// regular file; cleanup deferred", "Unknown retained document layout; cleanup deferred" or the system's error.
core::Result<void> scan_retained_attachments(AttachmentNeeds& needs);

// The names of the requests in the full form whose file names meet `names`.
std::set<std::string> requests_touching_names(const AssetRequests& requests, const std::set<std::string>& names);
// The names of the requests that also name an entry of the listing, in order.
std::vector<std::string> requested_names_listed(const AssetRequests& requests, const SyncListing& listing);
bool sync_listings_equal(const SyncListing& a, const SyncListing& b);
std::optional<SyncAssetObserved> take_observed_attachment(ObservedAttachments& observed, std::string_view name);

}  // namespace quillet::sync
