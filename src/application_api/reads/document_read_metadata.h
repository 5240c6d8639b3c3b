// The read metadata cache of the document reads: per memo and text layer, the memo's snapshot, the stored column
// of the layer, and the size and SHA-256 digest of the whole layer text, kept in the TEMP table
// `document_read_metadata` of the connection so that a reader who takes a long body piece by piece pays for one
// load, one snapshot and one hash per (memo, layer).
//
// Six TEMP triggers, BEFORE INSERT, UPDATE and DELETE on `document_dirty` and on `document_records`, empty the
// whole table: every memo write marks its document dirty, so no entry outlives a change made through this
// connection. The table and its triggers live as long as the connection.
//
// Both operations run on the caller's connection, under the caller's hold on the database for the whole read, so
// the trigger check, lookup and insert of one read never interleave with another use of the connection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "application_api/reads/memo_documents.h"
#include "application_api_types/core_types/memo_snapshot.h"
#include "application_api_types/text_layer.h"
#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::core {
class Connection;
}

namespace quillet::application_api::reads {

// One cached entry. Stored as compact JSON {"memo":...,"column":...,"byte_count":...,"digest":...}, the snapshot
// in its API form.
struct ReadMetadata {
  application_api_types::MemoSnapshot memo;  // as read_memo_document gave it when the entry was made
  SelectionSource column = SelectionSource::Content;
  std::uint64_t byte_count = 0;  // UTF-8 bytes of the whole layer text
  std::string digest;            // sha256_hex of the whole layer text
  bool operator==(const ReadMetadata&) const = default;
};
const core::json::RecordSpec& describe(const ReadMetadata*);

// Creates the table when missing and, unless all six triggers exist, empties it and creates the missing triggers
// (dirty before record; INSERT, UPDATE, DELETE within each). The first failing statement's error is returned.
core::Result<void> ensure_document_read_metadata(core::Connection& c);

// Where an entry's facts come from; the defaults are the memo reads of memo_documents.h.
struct ReadMetadataSources {
  std::function<core::Result<application_api_types::MemoSnapshot>(core::Connection&, std::string_view)> read_memo =
      read_memo_document;
  std::function<core::Result<MemoLayerText>(core::Connection&, std::string_view, application_api_types::TextLayer)>
      read_layer = read_memo_text_layer;
};

// The cached entry of (memo_id, layer), keyed by the layer's JSON text ("\"source\"", "\"processed\""); without
// one, the entry computed from read_memo then read_layer (their failures returned unchanged, nothing stored),
// stored and returned. A stored value that does not parse fails with the parse error and is left as it is; a
// database failure is returned. Run ensure_document_read_metadata first.
core::Result<ReadMetadata> document_read_metadata_for(core::Connection& c, std::string_view memo_id,
                                                      application_api_types::TextLayer layer,
                                                      const ReadMetadataSources& sources = {});

}  // namespace quillet::application_api::reads
