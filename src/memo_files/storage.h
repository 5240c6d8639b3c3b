// Which memos still use an attachment file: an attachment row belongs to one memo, but its file name may be
// referenced from the texts of several (after text was copied from one memo into another). Both operations only
// read the application database, on the caller's connection and inside the caller's transaction.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::memo_files {

// For each of `names`, the first memo (in ascending id order) whose content, source text or processed text
// references it, leaving out the memos of `left_out`; names no considered memo references are absent. Stops
// reading memos as soon as every name has one. Fails with "Invalid memo text layer" for a text layer stored as
// a number or a blob, with the decoding error for one that is not UTF-8, and with database errors as they are.
core::Result<std::map<std::string, std::string>> find_referencing_memos(core::Connection& db,
                                                                        const std::set<std::string>& names,
                                                                        const std::vector<std::string>& left_out);

// One step of a hand-over plan: the attachment row `attachment_id` moves to the memo `new_owner`.
struct AttachmentHandover {
  std::string attachment_id;
  std::string new_owner;
  friend bool operator==(const AttachmentHandover&, const AttachmentHandover&) = default;
};

// Before the memos `memo_ids` are deleted: which of their attachment rows a surviving memo still references, and
// which memo takes each over (the first referencing memo in id order), in ascending attachment id. The caller
// applies the plan with "UPDATE memo_files SET memo_id = ?1 WHERE id = ?2" in order.
core::Result<std::vector<AttachmentHandover>> plan_attachment_handover(core::Connection& db,
                                                                       const std::vector<std::string>& memo_ids);

}  // namespace quillet::memo_files
