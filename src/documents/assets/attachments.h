// The attachments a memo shows, read through memo documents: the memo's own `files` entries and the attachments
// of other memos that its texts reference by file name, as checked records stamped with the memo's revision.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/codec/document.h"
#include "memo_files/access.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// The document store's rules for stored file names and asset paths, for the attachment access of memo_files.
const memo_files::AttachmentStorage& attachment_storage();

// The document of a live memo for attachment reads. Fails with ApiError NOT_FOUND "Live memo not found" when no
// memo has the id, NOT_FOUND "Review draft expired" for a review draft (a fast record without a non-blank
// completion time) created 72 hours ago or earlier (an unreadable creation time of a draft is an error), and
// "Memo projection missing" when the memo cannot be projected.
core::Result<Document> project_live_memo_document(core::Connection& db, std::string_view memo_id);

struct MemoAttachmentProjection {
  std::string memo_id;
  std::string owner_revision;  // "doc:" + the stable checksum of the memo's document
  std::vector<memo_files::AttachmentRecord> attachments;  // by attachment id, ascending (bytes), stable
};

// The memo's own attachments and those of other memos that its body, its source and processed texts, or
// `extra_names` reference, each once. An attachment of another memo whose memo is not found (or is an expired
// review draft), or whose document no longer lists it, is left out; every other failure fails the whole
// projection with its error. Fails with "Invalid attachment projection" when the memo's metadata has no `files`
// array. Reads only (apart from what projecting a memo document records).
core::Result<MemoAttachmentProjection> project_memo_attachments(core::Connection& db, std::string_view memo_id,
                                                                const std::set<std::string>& extra_names);

// An attachment record without what only a later read of the asset file needs (the owning memo, the asset and
// the file's facts).
struct OwnAttachmentRecord {
  std::string attachment_id;
  std::string filename;
  std::string original_name;
  std::string mime_type;
  std::string created_at;
  std::string memo_id;
  std::string owner_revision;
  bool shared = false;
  std::string version;
  std::optional<std::string> content_digest;
};

// The record of one entry of the memo's own document, the memo being both the viewing and the owning memo.
core::Result<OwnAttachmentRecord> read_own_attachment_entry(std::string_view memo_id, std::string_view owner_revision,
                                                            const nlohmann::json& entry);

}  // namespace quillet::documents
