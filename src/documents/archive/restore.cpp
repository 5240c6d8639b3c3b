#include "documents/archive/restore.h"

#include "core/files.h"
#include "core/text.h"
#include "documents/codec/verified_loading.h"
#include "documents/store/file_batch.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"

namespace quillet::documents {

namespace fs = std::filesystem;

core::Result<void> restore_trash_document(const fs::path& store_dir, std::string_view path,
                                          const RestoreServices& services) {
  if (!is_safe_document_path(path) || path.starts_with("./") || path == ".") return core::fail("Invalid document path");
  const std::string relative(path);
  const Document trashed = QUILLET_TRY(load_document_file(store_dir / "trash" / relative));
  const fs::path live_file = store_dir / "library" / relative;
  if (core::file_type_at(live_file, true).value_or(std::nullopt)) {
    const Document live = QUILLET_TRY(load_document_file(live_file));
    if (live.checksum != trashed.checksum)
      return core::fail("A different live document already uses this identity; resolve that conflict first");
  } else {
    if (document_relative_path(trashed.kind, trashed.id) != relative) return core::fail("Invalid Trash document");
    QUILLET_TRY(services.import_document(trashed));
  }
  QUILLET_TRY(commit_document_file_changes(store_dir, {{core::concat({"trash/", relative}), std::nullopt}}));
  return services.documents_synchronized ? services.documents_synchronized() : core::Result<void>();
}

}  // namespace quillet::documents
