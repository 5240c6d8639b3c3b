#include "documents/codec/verified_loading.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/test_support/temp_dir.h"
#include "documents/codec/checksum_encoding.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

json parse_json(const char* text) { return core::json::parse(text).value(); }

// The file text of a document carrying no checksum, as an outside editor leaves it.
std::string unsigned_file(std::string kind, json metadata, std::string body = "") {
  Document d;
  d.kind = std::move(kind);
  d.id = "d1";
  d.metadata = std::move(metadata);
  d.body = std::move(body);
  return encode_document(d, false).value();
}

TEST(VerifiedLoading, TrustsOnlyDocumentsWhoseChecksumHolds) {
  const Document written = make_checksummed_document("note", "m1", parse_json(R"({"memo":{"title":"T"}})"), "Hello\n").value();
  const std::string file = encode_document(written, true).value();
  const Document read = decode_verified_document(file).value();
  EXPECT_EQ(read.checksum, written.checksum);
  EXPECT_EQ(read.body, written.body);

  std::string changed = file;
  changed[0] = 'J';
  EXPECT_EQ(decode_verified_document(changed).error().full_text(),
            "Document is incomplete or modified outside the app; import it explicitly");

  // Validation comes first: a document with a checksum but an invalid identity reports the identity.
  Document odd = written;
  odd.id = "..";
  EXPECT_EQ(verify_document_checksum(odd).error().full_text(), "Invalid document identity");

  const quillet::test_support::TempDir temp("verified");
  std::ofstream(temp.path() / "m1.md") << file;
  EXPECT_EQ(load_document_file(temp.path() / "m1.md").value().checksum, written.checksum);
  EXPECT_EQ(load_document_file(temp.path() / "missing.md").error().find<core::OsError>()->code, ENOENT);
}

TEST(VerifiedLoading, TakesOverOutsideEdits) {
  struct Case {
    const char* name;
    const char* kind;
    const char* metadata;
    const char* body;
    const char* expected_metadata;  // the metadata of the result
  };
  const Case cases[] = {
      {"label without checksum", "label", R"({"name":"changed"})", "", R"({"name":"changed"})"},
      {"run without checksum", "run", R"({"x":1})", "new", R"({"x":1})"},
      {"body equals the processed layer", "note",
       R"({"memo":{"source_text":"a","processed_text":"new","last_edited_at":"t0"}})", "new",
       R"({"memo":{"source_text":"a","processed_text":"new","last_edited_at":"t0"}})"},
      {"both layers equal: both follow", "note",
       R"({"memo":{"source_text":"a","processed_text":"a","last_edited_at":"t0"}})", "new",
       R"({"memo":{"source_text":"new","processed_text":"new","last_text_layer":"source","last_edited_at":"t0"}})"},
      {"no edit time stays without one", "note", R"({"memo":{"source_text":"a","processed_text":"b"}})", "new",
       R"({"memo":{"source_text":"new","processed_text":"b","last_text_layer":"source"}})"},
      {"quick recording edited in its processed layer", "note",
       R"({"memo":{"source_text":"a","processed_text":"a","is_fast_record":1,"last_text_layer":"processed"}})", "new",
       R"({"memo":{"source_text":"a","processed_text":"new","is_fast_record":1,"last_text_layer":"processed"}})"},
      {"agent plan without selection owns the layers", "note",
       R"({"memo":{"source_text":"a"},"plans":[{"kind":"agent","selection_id":null}]})", "new",
       R"({"memo":{"source_text":"a"},"plans":[{"kind":"agent","selection_id":null}]})"},
      {"agent plan with a selection does not", "note",
       R"({"memo":{"source_text":"a"},"plans":[{"kind":"agent","selection_id":"s"}]})", "new",
       R"({"memo":{"source_text":"new","last_text_layer":"source"},"plans":[{"kind":"agent","selection_id":"s"}]})"},
      {"text layer that is not text is accepted", "note", R"({"memo":{"last_text_layer":5}})", "new",
       R"({"memo":{"source_text":"new","last_text_layer":"source"}})"},
      {"missing memo becomes an object", "note", R"({})", "new",
       R"({"memo":{"source_text":"new","last_text_layer":"source"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = unsigned_file(c.kind, parse_json(c.metadata), c.body);
    for (auto decode : {&decode_external_document, &decode_verified_document}) {
      auto document = decode(file);
      ASSERT_TRUE(document.has_value()) << document.error().full_text();
      EXPECT_EQ(core::json::write_compact(document->metadata),
                core::json::write_compact(parse_json(c.expected_metadata)));
      EXPECT_EQ(document->body, c.body);
      EXPECT_EQ(document->checksum, compute_document_checksum(*document).value());
      EXPECT_TRUE(verify_document_checksum(*document).has_value());
    }
  }

  const std::string draft = unsigned_file("note", parse_json(R"({"memo":{"last_text_layer":"draft"}})"), "new");
  EXPECT_EQ(decode_external_document(draft).error().full_text(), "Invalid text layer");
  const std::string not_object = unsigned_file("note", parse_json(R"({"memo":"x"})"), "new");
  EXPECT_EQ(decode_external_document(not_object).error().full_text(), "Note metadata cannot take new text");
}

TEST(VerifiedLoading, ReplacingNoteTextStampsTheEditTime) {
  const Document note =
      make_checksummed_document("note", "m1", parse_json(R"({"memo":{"source_text":"a","processed_text":"b"}})"), "a")
          .value();
  const auto now = core::UtcInstant(std::chrono::seconds(1714557600)) + std::chrono::milliseconds(123);
  const Document replaced = replace_note_text(note, "new", now).value();
  EXPECT_EQ(core::json::write_compact(replaced.metadata),
            R"({"memo":{"last_edited_at":"2024-05-01T10:00:00.123+00:00","last_text_layer":"source",)"
            R"("processed_text":"b","source_text":"new"}})");
  EXPECT_EQ(replaced.body, "new");
  EXPECT_TRUE(verify_document_checksum(replaced).has_value());
  EXPECT_TRUE(replace_note_text(note, "x").value().metadata["memo"]["last_edited_at"].is_string());
}

}  // namespace
}  // namespace quillet::documents
