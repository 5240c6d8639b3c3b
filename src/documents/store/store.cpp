#include "documents/store/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/files.h"
#include "documents/codec/document.h"
#include "documents/store/paths.h"
#include "events/change_hooks.h"

namespace quillet::documents {

namespace fs = std::filesystem;

namespace {

std::mutex g_root_mutex;
std::optional<fs::path> g_root;

bool is_safe_relative(const std::string& text) {
  if (text.empty()) return false;
  const fs::path path(text);
  if (path.is_absolute()) return false;
  for (const fs::path& part : path) {
    const std::string& name = part.native();
    if (name.empty() || name == "." || name == "..") return false;
  }
  // A trailing "/" leaves an empty last component in the text, which the loop above does not see.
  return text.back() != '/' && text.find("//") == std::string::npos;
}

bool has_extension(const fs::path& path, std::string_view extension) { return path.extension() == extension; }

}  // namespace

core::Result<void> open_document_store() {
  const fs::path root = document_store_dir();
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) {
    return core::fail(core::Error::os(errno, "Cannot create the document store folder"));
  }
  struct stat st{};
  if (::stat(root.c_str(), &st) != 0) return core::fail(core::Error::os(errno, "Cannot read the document store folder"));
  if (!S_ISDIR(st.st_mode)) return core::fail("The document store is not a folder");
  std::lock_guard guard(g_root_mutex);
  g_root = root;
  return {};
}

std::optional<fs::path> opened_document_store_root() {
  std::lock_guard guard(g_root_mutex);
  return g_root;
}

core::Result<void> publish_dirty_documents(core::Connection& c, const std::vector<DocumentFileChange>& changes,
                                           const std::optional<std::vector<DocumentKey>>& keys) {
  (void)c;
  (void)keys;
  const std::optional<fs::path> root = opened_document_store_root();
  if (!root) return core::fail("Document storage is not initialized");
  for (const DocumentFileChange& change : changes) {
    if (!is_safe_relative(change.path)) return core::fail("Invalid document store path");
  }
  bool wrote = false;
  for (const DocumentFileChange& change : changes) {
    const fs::path target = *root / change.path;
    if (change.content) {
      QUILLET_TRY(core::write_file_atomically(target, *change.content));
      wrote = true;
    } else if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
      return core::fail(core::Error::os(errno));
    }
  }
  if (wrote) events::notify_documents_saved();
  return {};
}

void cleanup_device_commits() {}

core::Result<void> collect_retained_job_ids(const fs::path& dir, int depth, std::set<std::string>& job_ids) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    if (depth == 0 && ec == std::errc::no_such_file_or_directory) return {};
    return core::fail(core::Error::os(ec.value()));
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return core::fail(core::Error::os(ec.value()));
    const fs::directory_entry& entry = *it;
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) return core::fail(core::Error::os(ec.value()));
    if (fs::is_symlink(status)) return core::fail("Retained document link; cleanup deferred");
    if (fs::is_directory(status)) {
      QUILLET_TRY(collect_retained_job_ids(entry.path(), depth + 1, job_ids));
      continue;
    }
    if (!fs::is_regular_file(status)) return core::fail("Retained document is not a regular file; cleanup deferred");
    if (!has_extension(entry.path(), ".md") && !has_extension(entry.path(), ".json")) {
      return core::fail("Unknown retained document layout; cleanup deferred");
    }
    const std::string bytes = QUILLET_TRY(read_document_file(entry.path()));
    if (!decode_document(bytes)) return core::fail("Unknown retained document layout; cleanup deferred");
  }
  if (ec) return core::fail(core::Error::os(ec.value()));
  return {};
}

core::Result<void> context_input_files(const std::vector<fs::path>& context_files, const fs::path& manifest_path,
                                       std::vector<fs::path>& files) {
  const fs::path folder = manifest_path.parent_path();
  std::vector<fs::path> owned = context_files;
  owned.push_back(manifest_path);
  for (const fs::path& path : owned) {
    if (path.parent_path() != folder || path.filename().empty()) return core::fail("Invalid captured input path");
  }
  files.insert(files.end(), owned.begin(), owned.end());
  return {};
}

}  // namespace quillet::documents
