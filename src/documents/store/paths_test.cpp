#include "documents/store/paths.h"

#include <string>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/text.h"

namespace quillet::documents {
namespace {

TEST(DocumentPaths, FileStem) {
  const std::string letters128(128, 'a');
  for (const std::string& plain : {std::string("a"), letters128, std::string("A-b_9"), std::string("com0"),
                                  std::string("com10"), std::string("lpt"), std::string("null"), std::string("aux1")}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(document_file_stem(plain), plain);
  }
  for (const std::string& encoded : {letters128 + "a", std::string("con"), std::string("CON"), std::string("Nul"),
                                    std::string("com1"), std::string("LPT9"), std::string("a.b"), std::string("a b"),
                                    std::string("\xC3\xA9"), std::string("a~b"), std::string()}) {
    SCOPED_TRACE(encoded);
    EXPECT_EQ(document_file_stem(encoded), core::concat({"~", core::sha256_hex(encoded)}));
    EXPECT_EQ(document_file_stem(encoded).size(), 65u);
  }
  EXPECT_NE(document_file_stem("CON"), document_file_stem("con"));
}

TEST(DocumentPaths, RelativePath) {
  EXPECT_EQ(document_relative_path("note", "x"), "notes/x.md");
  EXPECT_EQ(document_relative_path("run", "x"), "runs/x.md");
  EXPECT_EQ(document_relative_path("folder", "x"), "folders/x.json");
  for (const char* kind : {"label", "Note", "tag", ""}) EXPECT_EQ(document_relative_path(kind, "x"), "labels/x.json") << kind;
  EXPECT_EQ(document_relative_path("run", "a.b"), "runs/~" + core::sha256_hex("a.b") + ".md");
}

TEST(DocumentPaths, SafeDocumentId) {
  for (const char* id : {"...", " ", "a.b", "a\xC2\xA0" "b", "\xE6\x97\xA5"}) EXPECT_TRUE(is_safe_document_id(id)) << id;
  for (const char* id : {"", ".", "..", "a/b", "a\\b", "a\tb", "a\x7F", "a\xC2\x85", "a\xC2\x9F", "\xFF"})
    EXPECT_FALSE(is_safe_document_id(id)) << id;
}

}  // namespace
}  // namespace quillet::documents
