#include "panel_notifications/services.h"

#include <mutex>
#include <utility>

#include "core/sqlite.h"

namespace quillet::panel_notifications {

namespace {

std::mutex& services_mutex() {
  static std::mutex mutex;
  return mutex;
}

InboxServices& installed() {
  static InboxServices services;
  return services;
}

}  // namespace

void install_inbox_services(InboxServices services) {
  std::lock_guard guard(services_mutex());
  installed() = std::move(services);
}

InboxServices inbox_services() {
  std::lock_guard guard(services_mutex());
  return installed();
}

ScopedInboxServices::ScopedInboxServices(InboxServices services) : previous_(inbox_services()) {
  install_inbox_services(std::move(services));
}

ScopedInboxServices::~ScopedInboxServices() { install_inbox_services(std::move(previous_)); }

core::Result<void> delete_memo_with_attachments(core::Connection& c, std::string_view memo_id) {
  if (auto fn = inbox_services().delete_memo_with_attachments) return fn(c, memo_id);
  core::Statement statement = QUILLET_TRY(c.prepare("DELETE FROM memos WHERE id=?1"));
  QUILLET_TRY(statement.bind_all(memo_id));
  QUILLET_TRY(statement.step());
  return {};
}

std::vector<std::string> plan_recurrence_dates(std::string_view base, std::string_view from, std::string_view to,
                                               const PlanRecurrence& recurrence) {
  if (auto fn = inbox_services().plan_recurrence_dates) return fn(base, from, to, recurrence);
  if (from <= base && base <= to) return {std::string(base)};
  return {};
}

core::Result<std::optional<std::string>> note_document_checksum(core::Connection& c, std::string_view memo_id) {
  if (auto fn = inbox_services().note_document_checksum) return fn(c, memo_id);
  return std::optional<std::string>();
}

core::Result<void> publish_documents(core::Connection& c, const std::vector<DocumentFile>& files) {
  if (auto fn = inbox_services().publish_documents) return fn(c, files);
  return core::fail("Document storage is not initialized");
}

std::optional<std::filesystem::path> document_store_root() {
  if (auto fn = inbox_services().document_store_root) return fn();
  return std::nullopt;
}

void mark_document_commit_pending() {
  if (auto fn = inbox_services().mark_document_commit_pending) fn();
}

void cleanup_device_commits(core::Connection& c) {
  if (auto fn = inbox_services().cleanup_device_commits) fn(c);
}

core::Result<void> check_editor_state(std::string_view memo_id) {
  if (auto fn = inbox_services().check_editor_state) return fn(memo_id);
  return {};
}

void emit_event(std::string_view name, const nlohmann::json* payload) {
  if (auto fn = inbox_services().emit_event) fn(name, payload);
}

void set_app_theme(bool light) {
  if (auto fn = inbox_services().set_app_theme) fn(light);
}

}  // namespace quillet::panel_notifications
