// The Trash of the document store: documents that deletion moved to "trash/" under the same relative path they
// had in "library/", listed for the Trash view, and the type tags shown beside each listed document.
//
// The listing reads files only: no database, no lock. Writers replace files atomically, so a listing that runs
// beside a deletion or a restore sees each folder as it reads it.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "core/json/codec.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The tags of a document: its kind first; for a note that is a fast record (marks_fast_record) without a
// non-blank "memo"."memo_completed_at" text, "draft"; for a note whose "plans" array holds an object of kind
// "reminder", "reminder"; then one of kind "agent", "agent". Each tag once, in that order.
std::vector<std::string> document_types(const Document& document);

// One document of the Trash.
struct TrashItem {
  std::string path;  // the document's relative path from its kind and id, without "trash/"
  std::string title;  // the title the review shows for it (conflict_title)
  std::string kind;
  std::vector<std::string> types;  // document_types
  std::string checksum;            // as decode_verified_document gives it; the purge compares it
};
const core::json::RecordSpec& describe(const TrashItem*);

// The Trash of the store under `store_dir`: the kind folders "notes", "folders", "runs" and "labels" in that
// order (one that cannot be looked at, a missing one among them, is skipped), every regular file in each read and
// verified (load_document_file), the documents whose library file is a regular file again left out, then sorted
// by title (bytes, stable). Links and subfolders are passed over, and so are the temporary files of interrupted
// atomic writes (is_store_temporary_name); any other file that is not a valid document fails the whole listing
// with its reading or decoding error, as does a failure to list a folder.
core::Result<std::vector<TrashItem>> list_trash_documents(const std::filesystem::path& store_dir);

}  // namespace quillet::documents
