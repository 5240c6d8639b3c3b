#include "application_api/reads/document_read_metadata.h"

#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;

namespace {

struct WatchedTable {
  std::string_view short_name;
  std::string_view table;
};

constexpr std::array kWatchedTables = {WatchedTable{"dirty", "document_dirty"},
                                       WatchedTable{"record", "document_records"}};
constexpr std::array<std::string_view, 3> kStatementKinds = {"INSERT", "UPDATE", "DELETE"};

core::Result<bool> all_triggers_exist(core::Connection& c) {
  auto count = QUILLET_TRY(c.prepare(
      "SELECT count(*) FROM sqlite_temp_master WHERE type='trigger' AND name IN "
      "('document_read_dirty_INSERT','document_read_dirty_UPDATE','document_read_dirty_DELETE',"
      "'document_read_record_INSERT','document_read_record_UPDATE','document_read_record_DELETE')"));
  const std::optional<std::int64_t> found =
      QUILLET_TRY(count.query_one([](const core::Statement& row) { return row.column_int64(0); }));
  return found == 6;
}

}  // namespace

const core::json::RecordSpec& describe(const ReadMetadata*) {
  using R = ReadMetadata;
  static const auto spec = core::json::record<R>("ReadMetadata", core::json::closed)
                               .field<&R::memo>("memo")
                               .field<&R::column>("column")
                               .field<&R::byte_count>("byte_count")
                               .field<&R::digest>("digest")
                               .build();
  return spec;
}

core::Result<void> ensure_document_read_metadata(core::Connection& c) {
  QUILLET_TRY(c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS document_read_metadata(memo_id TEXT NOT NULL,layer TEXT NOT NULL,"
      "value TEXT NOT NULL,PRIMARY KEY(memo_id,layer));"));
  if (QUILLET_TRY(all_triggers_exist(c))) return {};
  QUILLET_TRY(c.execute("DELETE FROM document_read_metadata"));
  for (const WatchedTable& watched : kWatchedTables) {
    for (const std::string_view kind : kStatementKinds) {
      QUILLET_TRY(c.execute(fmt::format("CREATE TEMP TRIGGER IF NOT EXISTS document_read_{0}_{1} BEFORE {1} ON {2} "
                                        "BEGIN DELETE FROM document_read_metadata; END;",
                                        watched.short_name, kind, watched.table)));
    }
  }
  return {};
}

core::Result<ReadMetadata> document_read_metadata_for(core::Connection& c, std::string_view memo_id,
                                                      api::TextLayer layer, const ReadMetadataSources& sources) {
  const std::string layer_key = core::json::to_text(layer);
  {
    auto lookup =
        QUILLET_TRY(c.prepare_cached("SELECT value FROM document_read_metadata WHERE memo_id=?1 AND layer=?2"));
    QUILLET_TRY(lookup->bind_all(memo_id, layer_key));
    const std::optional<std::string> stored =
        QUILLET_TRY(lookup->query_one([](const core::Statement& row) { return row.column_text(0); }));
    if (stored) {
      auto entry = core::json::decode_text<ReadMetadata>(*stored);
      if (!entry) return core::fail(std::move(entry.error().message));
      return std::move(*entry);
    }
  }

  ReadMetadata entry;
  entry.memo = QUILLET_TRY(sources.read_memo(c, memo_id));
  const MemoLayerText text = QUILLET_TRY(sources.read_layer(c, memo_id, layer));
  entry.column = text.source;
  entry.byte_count = text.text.size();
  entry.digest = core::sha256_hex(text.text);

  auto insert = QUILLET_TRY(c.prepare_cached("INSERT INTO document_read_metadata VALUES(?1,?2,?3)"));
  QUILLET_TRY(insert->bind_all(memo_id, layer_key, core::json::to_text(entry)));
  QUILLET_TRY(insert->step());
  return entry;
}

}  // namespace quillet::application_api::reads
