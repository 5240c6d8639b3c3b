#include "documents/store/records.h"

#include "core/sqlite.h"
#include "core/text.h"
#include "core/uuid.h"

namespace quillet::documents {

core::Result<std::string> new_dirty_mark() {
  const core::Uuid id = QUILLET_TRY(core::Uuid::new_v4());
  return core::concat({"dirty:", id.to_string()});
}

core::Result<void> record_document_checksums(core::Connection& c, const DocumentMap& documents) {
  if (documents.empty()) return {};
  auto upsert =
      QUILLET_TRY(c.prepare_cached("INSERT INTO document_records(path,checksum) VALUES(?1,?2) "
                                   "ON CONFLICT(path) DO UPDATE SET checksum=excluded.checksum"));
  for (const auto& [path, document] : documents) {
    const std::string checksum = document.checksum.empty() ? QUILLET_TRY(new_dirty_mark()) : document.checksum;
    QUILLET_TRY(upsert->bind_all(path, checksum));
    QUILLET_TRY(upsert->step());
    upsert->reset();
  }
  return {};
}

core::Result<bool> document_path_case_clash(core::Connection& c, std::string_view path) {
  auto query = QUILLET_TRY(
      c.prepare_cached("SELECT EXISTS(SELECT 1 FROM document_records WHERE lower(path)=lower(?1) AND path<>?1)"));
  QUILLET_TRY(query->bind_all(path));
  const auto found = QUILLET_TRY(query->query_one([](const core::Statement& row) { return row.column_int64(0); }));
  return found.value_or(0) != 0;
}

core::Result<void> append_document_journal(core::Connection& c, std::string_view operation,
                                           std::optional<std::string_view> document, std::string_view outcome,
                                           core::UtcInstant at) {
  auto insert =
      QUILLET_TRY(c.prepare_cached("INSERT INTO document_journal(at,operation,document,outcome) VALUES(?1,?2,?3,?4)"));
  QUILLET_TRY(insert->bind_all(core::format_rfc3339(at), operation, document, outcome));
  QUILLET_TRY(insert->step());
  return {};
}

core::Result<void> trim_document_journal(core::Connection& c, core::UtcInstant now) {
  auto remove = QUILLET_TRY(c.prepare("DELETE FROM document_journal WHERE at < ?1"));
  QUILLET_TRY(remove.bind_all(core::format_rfc3339(now - std::chrono::seconds(604800))));
  QUILLET_TRY(remove.step());
  return {};
}

core::Result<void> clear_routing_dirty(core::Connection& c) { return c.execute("DELETE FROM document_routing_dirty"); }

}  // namespace quillet::documents
