#include "core/digesting_reader.h"

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/test_support/temp_dir.h"

namespace quillet::core {
namespace {

// A source over `content` that fails its read number `fail_at` (counted from 0) once, delivering nothing then.
ByteSource text_source(std::string content, int fail_at = -1) {
  return [content = std::move(content), offset = std::size_t{0}, fail_at, calls = 0](
             char* buffer, std::size_t size) mutable -> Result<std::size_t> {
    if (calls++ == fail_at) return fail("Damaged archive entry");
    const std::size_t n = std::min(size, content.size() - offset);
    std::copy_n(content.data() + offset, n, buffer);
    offset += n;
    return n;
  };
}

std::string digest_text(const Sha256Digest& digest) { return hex_lower(digest); }

TEST(BackupEntryDigestReader, AnyMixOfReadSizesGivesTheWholeContentsDigest) {
  const std::string content(200, 'x');
  const std::string whole = sha256_hex(content);
  for (const std::vector<std::size_t>& sizes :
       {std::vector<std::size_t>{200}, {1, 63, 64, 65, 7}, {65, 64, 63, 1, 1000}, {64, 64, 64, 64}}) {
    SCOPED_TRACE(sizes.size());
    BackupEntryDigestReader reader(text_source(content));
    std::string delivered;
    std::vector<char> buffer(1000);
    for (std::size_t i = 0;; ++i) {
      const std::size_t size = sizes[std::min(i, sizes.size() - 1)];
      auto n = reader.read(buffer.data(), size);
      ASSERT_TRUE(n.has_value());
      if (*n == 0) break;
      delivered.append(buffer.data(), *n);
    }
    EXPECT_EQ(delivered, content);
    EXPECT_EQ(reader.bytes_read(), 200u);
    EXPECT_EQ(digest_text(reader.finish()), whole);
  }
}

TEST(BackupEntryDigestReader, EmptyEntryAndFailedReads) {
  BackupEntryDigestReader empty(text_source(""));
  char buffer[16];
  EXPECT_EQ(empty.read(buffer, sizeof buffer).value(), 0u);
  EXPECT_EQ(empty.bytes_read(), 0u);
  EXPECT_EQ(digest_text(empty.finish()), sha256_hex(""));

  // A failed read leaves digest and count as they were: the next reads continue as if it had not happened.
  BackupEntryDigestReader reader(text_source("abcdef", 1));
  ASSERT_EQ(reader.read(buffer, 3).value(), 3u);
  auto failed = reader.read(buffer, 3);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Damaged archive entry");
  EXPECT_EQ(reader.bytes_read(), 3u);
  ASSERT_EQ(reader.read(buffer, 3).value(), 3u);
  EXPECT_EQ(reader.bytes_read(), 6u);
  EXPECT_EQ(digest_text(reader.finish()), sha256_hex("abcdef"));
}

TEST(CallInputDigestReader, DigestsTheFileAsItIsRead) {
  const quillet::test_support::TempDir temp("digesting");
  const auto path = temp.path() / "input.json";
  std::ofstream(path, std::ios::binary) << R"({"call":"memos.list","arguments":{}})";
  CallInputDigestReader reader(UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
  std::string delivered;
  char buffer[5];
  for (;;) {
    const std::size_t n = reader.read(buffer, sizeof buffer).value();
    if (n == 0) break;
    delivered.append(buffer, n);
  }
  EXPECT_EQ(delivered, R"({"call":"memos.list","arguments":{}})");
  EXPECT_EQ(digest_text(reader.finish()), sha256_hex(delivered));

  // A descriptor that cannot be read gives the system's error.
  CallInputDigestReader closed{UniqueFd()};
  auto failed = closed.read(buffer, sizeof buffer);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().is_os_error(EBADF));
}

}  // namespace
}  // namespace quillet::core
