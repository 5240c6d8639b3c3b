// Carrying the single sync folder of the earlier sync model over into the Shared-folder model.
//
// The legacy record is the JSON object in `sync_local` under "documents": its "root" (the folder's path),
// "approved", "auto_merge_simple" and "interval_minutes" are read, the rest is kept as it is.
#pragma once

#include "core/error.h"
#include "documents/shared_folders/placement.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Creates the Shared-folder registry the first time the store starts without one; false (nothing read or written)
// when a registry exists. In one transaction: a registry of version 1, revision 0, interval from the legacy record
// (0 gives 1, above 10 gives 10, anything but a non-negative integer 5), automatic merge only for the boolean true;
// with a non-empty text "root", one folder (new UUID, the root's last component as name when the root is absolute
// and that component is UTF-8, else "Shared folder"; connected when "approved" is true; receiving local documents;
// checkpoint namespace sha256_hex of the root), its sync record (the legacy object with "connection_id" and
// "checkpoint_namespace" set, compact with sorted keys) under "shared-folder:<id>", and the assignment of the
// library documents (runs of assistant chats and runs whose memo's note is in the library excepted) and of the
// Trash documents that the library does not hold (runs of assistant chats excepted) to that folder. The routing
// marks made meanwhile are cleared. Text that is not JSON fails with "Invalid legacy sync settings"; every failure
// inside the transaction rolls it back.
core::Result<bool> migrate_legacy_sync_settings(core::Connection& c, const DocumentMap& library,
                                                const DocumentMap& trash);

// Gives every deletion intent of the store that has no targets the checkpoint namespace of the legacy sync folder
// as its targets (an empty set without a legacy root) and writes the queue through a pending batch; writes nothing
// when every intent has targets. Fails with the queue's read error, the legacy record's parse error or the
// batch's error.
core::Result<void> assign_legacy_deletion_targets(core::Connection& c);

}  // namespace quillet::documents
