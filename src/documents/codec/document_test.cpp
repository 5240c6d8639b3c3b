#include "documents/codec/document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/test_support/temp_dir.h"
#include "core/text.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

const std::string kMarker = "\n\n<!-- qlt-document\n";
const std::string kTrailer = "\n-->\n";

std::string note_file(const std::string& body, const std::string& json) { return body + kMarker + json + kTrailer; }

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_document(c.bytes);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_TRUE(decoded.error().full_text().starts_with(c.message)) << decoded.error().full_text();
  }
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

}  // namespace
}  // namespace quillet::documents
