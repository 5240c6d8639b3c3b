// What the inbox uses of the memo model, the document store, the editor and the web views.
//
// Those modules sit above this one (the memo model and the document store use the text-layer rules kept
// here), so the inbox reaches them through this table, which the application's setup fills once at start-up:
//
//   panel_notifications::install_inbox_services(services);   // before the first inbox command
//
// A member left empty falls back to the behaviour its comment names. Tests install fakes and restore the
// previous table with ScopedInboxServices.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::panel_notifications {

// A plan's repetition rule: its row of memo_plan_recurrence.
struct PlanRecurrence {
  std::string recurrence_type;
  std::int32_t interval_value = 1;
  std::optional<std::string> custom_unit;
  std::optional<std::string> end_date;
  std::optional<std::int32_t> max_occurrences;
  bool operator==(const PlanRecurrence&) const = default;
};

// One file written (or, with no content, removed) by a publication, relative to the document-store root.
struct DocumentFile {
  std::string path;
  std::optional<std::string> content;
};

struct InboxServices {
  // Deletes a memo with what belongs to it, handing attachments that other memos still use over to one of
  // them, on the caller's connection and inside the caller's transaction. Empty: "DELETE FROM memos WHERE id=?1".
  std::function<core::Result<void>(core::Connection&, std::string_view memo_id)> delete_memo_with_attachments;

  // The occurrence dates of a recurring plan from `base` on that lie in [from, to], ascending. Empty: `base`
  // alone when it lies in the window.
  std::function<std::vector<std::string>(std::string_view base, std::string_view from, std::string_view to,
                                         const PlanRecurrence&)>
      plan_recurrence_dates;

  // The stable checksum of the memo's current "note" document; none when the memo has no document (or the
  // document store is not ready). Empty: none.
  std::function<core::Result<std::optional<std::string>>(core::Connection&, std::string_view memo_id)>
      note_document_checksum;

  // Writes the documents the open transaction made dirty together with `files`, inside that transaction.
  // Empty: fails with "Document storage is not initialized".
  std::function<core::Result<void>(core::Connection&, const std::vector<DocumentFile>& files)> publish_documents;

  // The document store's folder, none while it is not open. Empty: none.
  std::function<std::optional<std::filesystem::path>()> document_store_root;

  // Marks a document commit as pending after a failed publication or COMMIT. Empty: nothing.
  std::function<void()> mark_document_commit_pending;

  // Removes the settled device commits on the connection, once its COMMIT has ended the transaction. Empty:
  // nothing.
  std::function<void(core::Connection&)> cleanup_device_commits;

  // Asks the editor whether it holds unsaved or busy state for the memo; an error (an ApiError) refuses.
  // Empty: nothing held.
  std::function<core::Result<void>(std::string_view memo_id)> check_editor_state;

  // Sends an event to every web view; a null payload when none is given. Failures are not reported. Empty:
  // nothing is sent.
  std::function<void(std::string_view name, const nlohmann::json* payload)> emit_event;

  // Asks the shell to set the application's appearance, light or dark, on its event loop; the caller does not
  // wait, and a shell that can no longer take the request ignores it. Empty: nothing changes.
  std::function<void(bool light)> set_app_theme;
};

// Replaces the process's table.
void install_inbox_services(InboxServices services);
// A copy of the installed table.
InboxServices inbox_services();

// Installs a table for the life of the guard and restores the previous one afterwards.
class ScopedInboxServices {
 public:
  explicit ScopedInboxServices(InboxServices services);
  ~ScopedInboxServices();
  ScopedInboxServices(const ScopedInboxServices&) = delete;
  ScopedInboxServices& operator=(const ScopedInboxServices&) = delete;

 private:
  InboxServices previous_;
};

// The table's operations with their fallbacks applied.
core::Result<void> delete_memo_with_attachments(core::Connection& c, std::string_view memo_id);
std::vector<std::string> plan_recurrence_dates(std::string_view base, std::string_view from, std::string_view to,
                                               const PlanRecurrence& recurrence);
core::Result<std::optional<std::string>> note_document_checksum(core::Connection& c, std::string_view memo_id);
core::Result<void> publish_documents(core::Connection& c, const std::vector<DocumentFile>& files);
std::optional<std::filesystem::path> document_store_root();
void mark_document_commit_pending();
void cleanup_device_commits(core::Connection& c);
core::Result<void> check_editor_state(std::string_view memo_id);
void emit_event(std::string_view name, const nlohmann::json* payload = nullptr);
void set_app_theme(bool light);

}  // namespace quillet::panel_notifications
