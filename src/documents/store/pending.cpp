#include "documents/store/pending.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>

#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/store/file_io.h"

namespace quillet::documents {

namespace fs = std::filesystem;

const core::json::RecordSpec& describe(const PendingEntry*) {
  static const auto spec = core::json::record<PendingEntry>("PendingEntry", core::json::closed)
                               .field<&PendingEntry::path>("path")
                               .field<&PendingEntry::checksum>("checksum")
                               .build();
  return spec;
}

namespace {

std::mutex g_pending_lock;
std::atomic<PendingStepObserver> g_pending_observer{nullptr};

void observe_pending_step(PendingStep step, std::size_t entry) {
  if (const PendingStepObserver observer = g_pending_observer.load()) observer(step, entry);
}

fs::path pending_dir(const fs::path& root) { return root / "pending"; }
fs::path staged_file(const fs::path& root, std::size_t n) { return pending_dir(root) / std::to_string(n); }

// Removes a name, repeating an interrupted call; a name that is already gone counts as removed.
core::Result<void> unlink_name(const fs::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return core::fail(core::Error::os(errno));
}

// Removes the target of a removal entry; a target already gone is done. The caller flushes its folder.
core::Result<void> apply_removal(const fs::path& target) {
  if (!QUILLET_TRY(store_entry_exists(target))) return {};
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
  if (!S_ISREG(st.st_mode)) return core::fail("Invalid document file");
  if (::unlink(target.c_str()) != 0) return core::fail(core::Error::os(errno));
  if (target.parent_path().empty()) return core::fail("Invalid path");
  return {};
}

// Writes a staged file: its bytes flushed, owner-only. Nothing reads a staged file before the ready list names
// it, so it is written under its own name; a name left by an earlier batch is removed first rather than written
// through, since it may be a second link of a library file. The caller flushes the folder before the ready list.
core::Result<void> write_staged_file(const fs::path& path, std::string_view bytes) {
  QUILLET_TRY(unlink_name(path));
  const int raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (raw < 0) return core::fail(core::Error::os(errno));
  const core::UniqueFd fd(raw);
  QUILLET_TRY(core::write_all(fd.get(), bytes));
  return core::sync_fd(fd.get());
}

// link_or_write_file without the final flush of the destination's folder, which the caller does.
core::Result<void> place_file(const fs::path& source, const fs::path& destination, std::string_view bytes) {
  const fs::path parent = destination.parent_path();
  if (parent.empty() || !destination.has_filename()) return core::fail("File has no parent");
  QUILLET_TRY(create_store_dirs(parent));
  const core::Uuid id = QUILLET_TRY(core::Uuid::new_v4());
  const fs::path temp = parent / core::concat({".qlt-", id.to_string(), ".tmp"});
  if (::link(source.c_str(), temp.c_str()) != 0) return write_store_file(destination, bytes);
  if (::rename(temp.c_str(), destination.c_str()) != 0) {
    const int error = errno;
    (void)::unlink(temp.c_str());
    return core::fail(core::Error::os(error));
  }
  // When the destination already was a link to the same file, the rename leaves both names in place.
  if (auto removed = unlink_name(temp); !removed) {
    (void)::unlink(temp.c_str());
    return removed;
  }
  return {};
}

}  // namespace

bool is_safe_document_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find_first_of(std::string_view("\0\\:", 3)) != std::string_view::npos) return false;
  bool first = true;
  for (std::string_view rest = path;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") return false;
    if (first && (segment == "." || segment == "pending")) return false;
    if (!segment.empty()) first = false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

core::Result<PendingBatch> open_pending_batch(const fs::path& root) {
  std::unique_lock lock(g_pending_lock);
  QUILLET_TRY(recover_pending_area(root));
  QUILLET_TRY(create_store_dirs(pending_dir(root)));
  return PendingBatch(root, std::move(lock));
}

core::Result<void> stage_file(PendingBatch& batch, std::string_view path, std::optional<std::string_view> content) {
  if (!is_safe_document_path(path)) return core::fail("Unsafe document path");
  std::optional<std::string> checksum;
  if (content) {
    QUILLET_TRY(write_staged_file(staged_file(batch.root_, batch.entries_.size()), *content));
    checksum = core::sha256_hex(*content);
  }
  batch.entries_.push_back({std::string(path), std::move(checksum)});
  observe_pending_step(PendingStep::staged, batch.entries_.size() - 1);
  return {};
}

core::Result<void> stage_file_copy(PendingBatch& batch, std::string_view path, const fs::path& source) {
  if (!is_safe_document_path(path)) return core::fail("Unsafe document path");
  const std::string bytes = QUILLET_TRY(read_store_file(source));
  QUILLET_TRY(link_or_write_file(source, staged_file(batch.root_, batch.entries_.size()), bytes));
  batch.entries_.push_back({std::string(path), core::sha256_hex(bytes)});
  observe_pending_step(PendingStep::staged, batch.entries_.size() - 1);
  return {};
}

core::Result<void> link_or_write_file(const fs::path& source, const fs::path& destination, std::string_view bytes) {
  QUILLET_TRY(place_file(source, destination, bytes));
  return flush_store_dir(destination.parent_path());
}

core::Result<void> commit_pending_batch(PendingBatch batch) {
  if (batch.entries().empty()) return {};
  const std::string ready = core::json::to_text(batch.entries());
  // The staged files' names reach stable storage before the ready list that names them.
  QUILLET_TRY(flush_store_dir(pending_dir(batch.root())));
  QUILLET_TRY(write_store_file(pending_dir(batch.root()) / "ready.json", ready));
  observe_pending_step(PendingStep::ready_list_written, batch.entries().size());
  return recover_pending_area(batch.root());
}

core::Result<void> recover_pending_area(const fs::path& root) {
  const fs::path pending = pending_dir(root);
  const fs::path ready = pending / "ready.json";
  if (!QUILLET_TRY(store_entry_exists(ready))) return {};
  const std::string text = QUILLET_TRY(read_store_file(ready));
  auto entries = core::json::decode_text<std::vector<PendingEntry>>(text);
  if (!entries) return core::fail(entries.error().message);

  // Every changed folder is flushed once, after all entries and before the ready list goes.
  std::set<fs::path> changed_folders;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const PendingEntry& entry = (*entries)[i];
    if (!is_safe_document_path(entry.path)) return core::fail("Invalid local recovery path");
    const fs::path target = root / entry.path;
    if (entry.checksum) {
      const fs::path staged = staged_file(root, i);
      const std::string bytes = QUILLET_TRY(read_store_file(staged));
      if (core::sha256_hex(bytes) != *entry.checksum) return core::fail("Damaged local recovery data");
      QUILLET_TRY(place_file(staged, target, bytes));
    } else {
      QUILLET_TRY(apply_removal(target));
    }
    changed_folders.insert(target.parent_path());
    observe_pending_step(PendingStep::entry_applied, i);
  }
  for (const fs::path& folder : changed_folders) {
    if (auto flushed = flush_store_dir(folder); !flushed && !is_missing_path_error(flushed.error())) return flushed;
  }
  if (::unlink(ready.c_str()) != 0) return core::fail(core::Error::os(errno));
  QUILLET_TRY(flush_store_dir(pending));
  for (std::size_t i = 0; i < entries->size(); ++i) {
    if ((*entries)[i].checksum) (void)::unlink(staged_file(root, i).c_str());
  }
  return {};
}

core::Result<void> recover_pending_area_locked(const fs::path& root) {
  std::lock_guard lock(g_pending_lock);
  return recover_pending_area(root);
}

void set_pending_step_observer(PendingStepObserver observer) { g_pending_observer.store(observer); }

}  // namespace quillet::documents
