#include "documents/store/files.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/test_support/env_guard.h"
#include "core/text.h"
#include "documents/test_store.h"

namespace quillet::documents {
namespace {

namespace fs = std::filesystem;

TEST(StoredFileNames, Validity) {
  const std::string longest(255, 'a');
  const char* valid[] = {"photo.png", "my photo (1).png", "\xC3\xA9t\xC3\xA9.png", "COM0.txt", "LPT0", "con-x.txt",
                         "a", ".hidden", "x#y%20.png"};
  const char* invalid[] = {"", ".", "..", "photo.png.", "photo.png ", "con.txt", "CON", "Con .txt", "aux", "nul.",
                           "LPT3", "com9.tar.gz", "COM\xC2\xB9.txt", "lpt\xC2\xB3", "conin$", "CONOUT$.log",
                           "a<b", "a>b", "a:b", "a\"b", "x/y.png", "a\\b", "a|b", "a?b", "a*b", "tab\tx",
                           "del\x7f", "next\xC2\x85line", "\xff.png"};
  for (const char* name : valid) EXPECT_TRUE(is_valid_stored_file_name(name)) << name;
  EXPECT_TRUE(is_valid_stored_file_name(longest));
  for (const char* name : invalid) EXPECT_FALSE(is_valid_stored_file_name(name)) << name;
  EXPECT_FALSE(is_valid_stored_file_name(longest + "a"));
}

TEST(StoredFileNames, ImportedNames) {
  struct Case {
    const char* name;
    std::string expected;
  };
  auto hashed = [](std::string_view name, std::string_view extension = "") {
    std::string out = core::concat({"import-", core::sha256_hex(name)});
    if (!extension.empty()) out.append(".").append(extension);
    return out;
  };
  const Case cases[] = {
      {"photo.png", "photo.png"},
      {"x/y.png", hashed("x/y.png", "png")},
      {"a?.JPEG", hashed("a?.JPEG", "JPEG")},
      {".hid*", hashed(".hid*")},                      // its only dot is its first character
      {"name.", hashed("name.")},                      // nothing after the dot
      {"a?.abcdefghijklmnopq", hashed("a?.abcdefghijklmnopq")},  // 17 characters
      {"a?.abcdefghijklmnop", hashed("a?.abcdefghijklmnop", "abcdefghijklmnop")},
      {"a?b.tar.gz", hashed("a?b.tar.gz", "gz")},
      {"a?.p g", hashed("a?.p g")},
      {"dir.png/x", hashed("dir.png/x")},               // the extension of the final component only
      {"x/..", hashed("x/..")},
      {"con.txt", hashed("con.txt", "txt")},
      {"", hashed("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(imported_file_name(c.name), c.expected);
    EXPECT_TRUE(is_valid_stored_file_name(imported_file_name(c.name)));
  }
}

TEST(StoredFileNames, ReferenceRewrites) {
  struct Case {
    const char* text;
    const char* old_name;
    const char* new_name;
    const char* result;
  };
  const Case cases[] = {
      {"![a](photo.png) and photo.png", "photo.png", "p2.png", "![a](p2.png) and photo.png"},
      {"[r]: photo.png\n", "photo.png", "p2.png", "[r]: p2.png\n"},
      {"[r]:\tphoto.png", "photo.png", "p2.png", "[r]:\tp2.png"},
      {"[a](photo.png#x) <photo.png> 'photo.png' \"photo.png?v\"", "photo.png", "p2.png",
       "[a](p2.png#x) <p2.png> 'p2.png' \"p2.png?v\""},
      {"[a](photo.pngx) (xphoto.png)", "photo.png", "p2.png", "[a](photo.pngx) (xphoto.png)"},
      {"photo.png", "photo.png", "p2.png", "photo.png"},  // at the very start: no opening before it
      {"see /photo.png\xE2\x80\x83x", "photo.png", "p2.png", "see /p2.png\xE2\x80\x83x"},
      {"[a](my%20photo.png) [b](<my photo.png>)", "my photo.png", "p 2.png", "[a](p%202.png) [b](<p 2.png>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replace_file_reference(c.text, c.old_name, c.new_name), c.result);
  }
  EXPECT_EQ(percent_encode_name("a b-c.d_e~f\xC3\xA9/"), "a%20b-c.d_e~f%C3%A9%2F");
}


TEST(MemoFilesRoot, Rules) {
  test_support::TestStore store;  // QUILLET_DATA_DIR points at its folder
  EXPECT_EQ(memo_files_root(), store.root() / "files");

  // A file generation counts only for the data directory it was installed for.
  memo_files::install_file_generation({store.root() / "elsewhere", "9b2f"});
  EXPECT_EQ(memo_files_root(), store.root() / "files");
  memo_files::install_file_generation({store.root(), "9b2f"});
  EXPECT_EQ(memo_files_root(), store.root() / "file-generations" / "9b2f");
  memo_files::install_file_generation({store.root() / "gone", "x"});

  // Without the override: the Documents folder of the home directory, made when missing.
  quillet::test_support::EnvGuard env;
  env.unset("QUILLET_DATA_DIR");
  env.set("XDG_DATA_HOME", (store.root() / "xdg").string());
  env.set("HOME", (store.root() / "home").string());
  EXPECT_EQ(memo_files_root(), store.root() / "home/Documents/Quillet/files");
  EXPECT_TRUE(fs::is_directory(store.root() / "home/Documents/Quillet/files"));

  // A Documents folder that cannot be made: the data directory's memo_files.
  std::ofstream(store.root() / "plain-file") << "x";
  env.set("HOME", (store.root() / "plain-file").string());
  EXPECT_EQ(memo_files_root(), store.root() / "xdg/quillet/memo_files");
}

}  // namespace
}  // namespace quillet::documents
