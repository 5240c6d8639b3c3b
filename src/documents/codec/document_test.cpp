#include "documents/codec/document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/test_support/temp_dir.h"
#include "core/text.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

const std::string kMarker = "\n\n<!-- qlt-document\n";
const std::string kTrailer = "\n-->\n";

std::string note_file(const std::string& body, const std::string& json) { return body + kMarker + json + kTrailer; }

Document make(std::string kind, std::string id, nlohmann::json metadata, std::string body = "", std::string checksum = "") {
  Document d;
  d.kind = std::move(kind);
  d.id = std::move(id);
  d.metadata = std::move(metadata);
  d.body = std::move(body);
  d.checksum = std::move(checksum);
  return d;
}

void expect_same_document(const Document& got, const Document& want) {
  EXPECT_EQ(got.format, want.format);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.id, want.id);
  EXPECT_TRUE(core::json::json_equal(got.metadata, want.metadata)) << got.metadata.dump();
  EXPECT_EQ(got.body, want.body);
  EXPECT_EQ(got.checksum, want.checksum);
}

// Metadata nested `depth` levels deep, the metadata object itself counting as the first.
nlohmann::json nested_metadata(std::size_t depth) {
  nlohmann::json value = nlohmann::json::array();
  for (std::size_t level = 2; level < depth; ++level) value = nlohmann::json::array({std::move(value)});
  return depth == 1 ? nlohmann::json::object() : nlohmann::json{{"a", std::move(value)}};
}

TEST(DocumentCodec, EncodesTheWorkedExamples) {
  const std::string checksum = "59d61a890fa33122d4781767944abda9af083386b38e43169748e99ec8f325cb";
  const Document note = make("note", "m1", {{"memo", {{"title", "Tea <hot>"}}}}, "Hello\n", checksum);
  const std::string with_checksum = encode_document(note, true).value();
  EXPECT_EQ(with_checksum,
            "Hello\n\n\n<!-- qlt-document\n{\n  \"checksum\": \"" + checksum +
                "\",\n  \"format\": 1,\n  \"id\": \"m1\",\n  \"kind\": \"note\",\n  \"metadata\": {\n    \"memo\": {\n"
                "      \"title\": \"Tea \\u003chot\\u003e\"\n    }\n  }\n}\n-->\n");
  EXPECT_EQ(with_checksum.size(), 240u);
  const std::string without = encode_document(note, false).value();
  EXPECT_EQ(without.size(), 158u);
  EXPECT_EQ(without.find("checksum"), std::string::npos);
  expect_same_document(decode_document(with_checksum).value(), note);
  Document unsigned_note = note;
  unsigned_note.checksum.clear();
  expect_same_document(decode_document(without).value(), unsigned_note);

  const std::string label = encode_document(make("label", "l1", nlohmann::json::object()), false).value();
  EXPECT_EQ(label, "{\n  \"format\": 1,\n  \"id\": \"l1\",\n  \"kind\": \"label\",\n  \"metadata\": {}\n}\n");
  EXPECT_EQ(label.size(), 69u);
}

TEST(DocumentCodec, RoundTrips) {
  struct Case {
    const char* name;
    Document document;
    bool include_checksum;
  };
  const nlohmann::json tricky = {{"s", "a <b> --> c\t\u00e9/\x7f"}, {"n", nullptr}, {"f", 1.5}, {"i", -3},
                                 {"e", nlohmann::json::array()}, {"o", nlohmann::json::object()}};
  const Case cases[] = {
      {"body holding the marker", make("note", "m", tricky, "a" + kMarker + "b" + kMarker + kTrailer), false},
      {"empty body", make("run", "r", tricky, ""), false},
      {"empty checksum written", make("note", "m", tricky, "x", ""), true},
      {"label with <>", make("label", "... a.b \xC2\xA0", tricky), true},
      {"folder", make("folder", "f", nlohmann::json::object()), false},
      {"deepest metadata", make("note", "m", nested_metadata(kMaxMetadataDepth), "b"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = encode_document(c.document, c.include_checksum).value();
    auto decoded = decode_document(text);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().full_text();
    expect_same_document(*decoded, c.document);
    EXPECT_EQ(encode_document(*decoded, c.include_checksum).value(), text);
    if (c.document.kind == "note" || c.document.kind == "run") {
      // After the marker line the file holds no "<", so no early end of the comment either.
      const std::string envelope = text.substr(text.rfind(kMarker) + kMarker.size());
      EXPECT_EQ(envelope.find('<'), std::string::npos);
      EXPECT_EQ(envelope.find("-->"), envelope.size() - 4);
    }
  }
  // The same strings in a JSON document are written unescaped.
  EXPECT_NE(encode_document(make("label", "l", tricky), false).value().find("a <b> --> c"), std::string::npos);
  // An empty body gives a file that starts with the marker.
  EXPECT_TRUE(encode_document(make("note", "m", nlohmann::json::object()), false).value().starts_with(kMarker));
  // A JSON file of kind note is written again in the Markdown form.
  const Document from_json = decode_document(R"({"format":1,"id":"n","kind":"note","metadata":{},"body":"B"})").value();
  EXPECT_EQ(encode_document(from_json, false).value(), "B" + kMarker +
                                                           "{\n  \"format\": 1,\n  \"id\": \"n\",\n  \"kind\": "
                                                           "\"note\",\n  \"metadata\": {}\n}" + kTrailer);
}

TEST(DocumentCodec, EncoderRefusesWhatTheDecoderWouldRefuse) {
  struct Case {
    const char* name;
    Document document;
    std::string message;
  };
  const Case cases[] = {
      {"label with a body", make("label", "l", nlohmann::json::object(), "b"), "JSON document cannot have a Markdown body"},
      {"metadata one level too deep", make("note", "m", nested_metadata(kMaxMetadataDepth + 1)),
       "Document metadata is nested too deeply"},
      {"body not UTF-8", make("note", "m", nlohmann::json::object(), "\xC3"), "Document is not UTF-8: invalid UTF-8 sequence"},
      {"metadata string not UTF-8", make("folder", "f", {{"name", "\xFF"}}), "Document is not UTF-8: invalid UTF-8 sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto encoded = encode_document(c.document, false);
    ASSERT_FALSE(encoded.has_value());
    EXPECT_EQ(encoded.error().full_text(), c.message);
  }
  // Validation refuses the too-deep document too, so publication fails before anything is written; the decoder
  // refuses the same depth in a file.
  EXPECT_EQ(validate_document(make("note", "m", nested_metadata(kMaxMetadataDepth + 1))).error().full_text(),
            "Document metadata is nested too deeply");
  EXPECT_TRUE(validate_document(make("note", "m", nested_metadata(kMaxMetadataDepth))).has_value());
  Document deep = make("note", "m", nested_metadata(kMaxMetadataDepth));
  std::string file = encode_document(deep, false).value();
  const std::size_t open = file.find("\"a\": [");
  file.insert(open + 6, "[");
  file.insert(file.rfind(']'), "]");
  auto refused = decode_document(file);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().full_text().starts_with("recursion limit exceeded")) << refused.error().full_text();
}

TEST(DocumentCodec, IdentityRule) {
  for (const char* id : {"", ".", "..", "a/b", "a\\b", "a\tb", "a\x7f", "a\xC2\x85"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(is_valid_document_identity(id));
    EXPECT_EQ(validate_document(make("note", id, nlohmann::json::object())).error().full_text(),
              "Invalid document identity");
  }
  for (const char* id : {"...", " ", "a.b", "a\xC2\xA0" "b", "\xD0\xB6", "\xE6\x97\xA5"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(is_valid_document_identity(id));
  }
}

TEST(DocumentCodec, DecodesBothForms) {
  // Only the last marker opens the envelope; the body keeps any earlier one, and escapes come back as "<".
  const std::string body = "Hello" + kMarker + "x\n";
  auto note = decode_document(note_file(
      body, "{\n  \"format\": 1,\n  \"id\": \"m1\",\n  \"kind\": \"note\",\n  \"metadata\": {\"t\": \"\\u003chot\\u003e\"}\n}"));
  ASSERT_TRUE(note.has_value()) << note.error().full_text();
  EXPECT_EQ(note->body, body);
  EXPECT_EQ(note->metadata["t"], "<hot>");
  EXPECT_EQ(note->checksum, "");

  auto label = decode_document(R"({"checksum":"c","format":1,"id":"l1","kind":"label","metadata":{}})" "\n");
  ASSERT_TRUE(label.has_value());
  EXPECT_EQ(label->kind, "label");
  EXPECT_EQ(label->checksum, "c");

  // A JSON file of kind note takes its body from the "body" member.
  auto json_note = decode_document(R"({"format":1,"id":"n","kind":"note","metadata":{},"body":"B"})");
  ASSERT_TRUE(json_note.has_value());
  EXPECT_EQ(json_note->body, "B");

  // The positional form of the document object, four to six values in member order, is read too.
  auto positional = decode_document(R"([1,"label","l2",{},"","c"])");
  ASSERT_TRUE(positional.has_value()) << positional.error().full_text();
  EXPECT_EQ(positional->id, "l2");
  EXPECT_EQ(positional->checksum, "c");
  EXPECT_FALSE(decode_document(R"([1,"label","l2"])").has_value());
}

TEST(DocumentCodec, Refusals) {
  const std::string ok_json = R"({"format":1,"id":"m1","kind":"note","metadata":{}})";
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;  // prefix of the full error text
  };
  const Case cases[] = {
      {"not UTF-8", core::concat({"\xFF", note_file("", ok_json)}), "Document is not UTF-8"},
      {"no marker, not JSON", "# Title\n", "Not an application document: "},
      {"CRLF note", "Hello\r\n\r\n<!-- qlt-document\r\n" + ok_json + "\r\n-->\r\n", "Not an application document"},
      {"trailing space", note_file("", ok_json) + " ", "Incomplete document metadata"},
      {"no final line feed", "x" + kMarker + ok_json + "\n-->", "Incomplete document metadata"},
      {"empty envelope", "x" + kMarker + kTrailer, "EOF while parsing a value"},
      {"folder in envelope", note_file("", R"({"format":2,"id":"f","kind":"folder","metadata":{}})"),
       "Unexpected Markdown envelope"},
      {"format 2", R"({"format":2,"id":"f","kind":"sofa","metadata":{}})",
       "Unsupported document format; update the app before importing"},
      {"format 1.0", note_file("", R"({"format":1.0,"id":"m1","kind":"note","metadata":{}})"),
       "invalid type: floating point `1.0`, expected u32"},
      {"bad identity", note_file("", R"({"format":1,"id":"..","kind":"note","metadata":{}})"), "Invalid document identity"},
      {"unknown kind", R"({"format":1,"id":"x","kind":"tag","metadata":{}})", "Unknown document kind"},
      {"metadata not object", R"({"format":1,"id":"x","kind":"label","metadata":[]})", "Invalid document metadata"},
      {"label with body", R"({"format":1,"id":"x","kind":"label","metadata":{},"body":"b"})", "Unexpected Markdown body"},
      {"member in wrong case", note_file("", R"({"format":1,"id":"m1","Kind":"note","metadata":{}})"),
       "unknown field `Kind`, expected one of `format`, `kind`, `id`, `metadata`, `body`, `checksum`"},
      {"kind twice", note_file("", R"({"format":1,"id":"m1","kind":"note","kind":"note","metadata":{}})"),
       "duplicate field `kind`"},
      {"missing id", note_file("", R"({"format":1,"kind":"note","metadata":{}})"), "missing field `id`"},
      {"format -1", R"({"format":-1,"id":"x","kind":"label","metadata":{}})", "Not an application document: "},
      {"null checksum", R"({"format":1,"id":"x","kind":"label","metadata":{},"checksum":null})",
       "Not an application document: "},
      {"trailing characters", R"({"format":1,"id":"x","kind":"label","metadata":{}} x)",
       "Not an application document: trailing characters"},
      {"byte order mark before JSON", "\xEF\xBB\xBF" + ok_json, "Not an application document: "},
      {"line feed after the trailer", note_file("", ok_json) + "\n", "Incomplete document metadata"},
      {"cut inside the JSON", "x" + kMarker + "{\"format\":1", "Incomplete document metadata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_document(c.bytes);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_TRUE(decoded.error().full_text().starts_with(c.message)) << decoded.error().full_text();
  }
  // A byte order mark before a Markdown document is part of its body.
  EXPECT_EQ(decode_document("\xEF\xBB\xBF" + note_file("B", ok_json)).value().body, "\xEF\xBB\xBF" "B");
  // Parse errors of the envelope name a line and column counted from the start of the metadata text.
  auto positioned = decode_document(note_file("line\nline\nline", "{\n  \"format\": x}"));
  ASSERT_FALSE(positioned.has_value());
  EXPECT_NE(positioned.error().full_text().find("line 2 column"), std::string::npos) << positioned.error().full_text();
}

TEST(DocumentCodec, ReadsOnlyRegularFiles) {
  const quillet::test_support::TempDir temp("doc");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "file.json") << "{}";
  fs::create_symlink(dir / "file.json", dir / "link.json");
  fs::create_directory(dir / "sub");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  EXPECT_EQ(*read_document_file(dir / "file.json"), "{}");
  for (const char* name : {"link.json", "sub", "pipe"}) {
    auto read = read_document_file(dir / name);
    ASSERT_FALSE(read.has_value()) << name;
    EXPECT_EQ(read.error().message(), "Invalid document file") << name;
  }
  auto missing = read_document_file(dir / "missing.md");
  ASSERT_FALSE(missing.has_value());
  ASSERT_NE(missing.error().find<core::OsError>(), nullptr);
  EXPECT_EQ(missing.error().find<core::OsError>()->code, ENOENT);
}

TEST(DocumentCodec, ReadsFilesUpToTheSizeBound) {
  const quillet::test_support::TempDir temp("doc-size");
  const fs::path small = temp.path() / "small.md";
  std::ofstream(small) << "12345";
  EXPECT_EQ(read_document_file(small, 5).value(), "12345");
  auto refused = read_document_file(small, 4);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().message().starts_with("Document file is too large")) << refused.error().message();

  // The default bound: a sparse file one byte over it is refused from its size, without being read.
  const fs::path huge = temp.path() / "huge.md";
  std::ofstream(huge).close();
  fs::resize_file(huge, kMaxDocumentFileBytes + 1);
  auto too_large = read_document_file(huge);
  ASSERT_FALSE(too_large.has_value());
  EXPECT_TRUE(too_large.error().message().starts_with("Document file is too large")) << too_large.error().message();
}

}  // namespace
}  // namespace quillet::documents
