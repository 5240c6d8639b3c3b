#include "documents/codec/checksum_encoding.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "documents/memo_loading.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

Document document(std::string kind, json metadata, std::string body = "", std::string id = "m1") {
  Document d;
  d.kind = std::move(kind);
  d.id = std::move(id);
  d.metadata = std::move(metadata);
  d.body = std::move(body);
  return d;
}

TEST(DocumentChecksum, WorkedExample) {
  Document d = document("note", json{{"memo", {{"title", "Hi"}}}}, "Hello\n");
  EXPECT_EQ(compute_document_checksum(d).value(), "bfb43009518b15add78b09f1f7896837379a6ccacac7630744c872ec59a09c4e");
  d.checksum = "anything";
  EXPECT_EQ(compute_document_checksum(d).value(), "bfb43009518b15add78b09f1f7896837379a6ccacac7630744c872ec59a09c4e");
}

TEST(DocumentChecksum, CanonicalEncoding) {
  struct Case {
    const char* metadata;
    std::string encoded;  // the metadata part of the canonical text
  };
  const Case cases[] = {
      {R"({"alpha":1,"Zeta":2,"\u00e9":3,"b":4})", "{\"Zeta\":2,\"alpha\":1,\"b\":4,\"\xC3\xA9\":3}"},
      {R"({"f":[1e16,1e15,0.00001,0.000001,100.0,-0.0,0.0,-2]})",
       R"({"f":[1e+16,1000000000000000.0,0.00001,1e-6,100.0,-0.0,0.0,-2]})"},
      {R"({"s":"a\"b\\c\u0001\t\u007f/"})", "{\"s\":\"a\\\"b\\\\c\\u0001\\t\x7f/\"}"},
      {R"({"n":null,"t":true,"o":{}})", R"({"n":null,"o":{},"t":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metadata);
    const Document d = document("note", *core::json::parse(c.metadata));
    EXPECT_EQ(compute_document_checksum(d).value(),
              core::sha256_hex(R"({"body":"","format":1,"id":"m1","kind":"note","metadata":)" + c.encoded + "}"));
  }
  // No validation: a format, kind and metadata that validation refuses still have a checksum.
  Document odd = document("Note", json::array());
  odd.format = 0;
  EXPECT_EQ(compute_document_checksum(odd).value(),
            core::sha256_hex(R"({"body":"","format":0,"id":"m1","kind":"Note","metadata":[]})"));
}

TEST(DocumentChecksum, ChecksummedDocuments) {
  auto made = make_checksummed_document("note", "m1", json{{"memo", {{"title", "Hi"}}}}, "Hello\n");
  ASSERT_TRUE(made.has_value()) << made.error().full_text();
  EXPECT_EQ(made->format, 1u);
  EXPECT_EQ(made->checksum, "bfb43009518b15add78b09f1f7896837379a6ccacac7630744c872ec59a09c4e");
  EXPECT_EQ(make_checksummed_document("label", "x", json::object(), "body").error().full_text(),
            "Unexpected Markdown body");
  EXPECT_EQ(make_checksummed_document("note", "a/b", json::object(), "").error().full_text(),
            "Invalid document identity");
}

// The checksum computed without the cache: the canonical text written with the plain compact writer.
std::string uncached_checksum(const Document& d) {
  std::string text = "{\"body\":";
  core::json::append_escaped(text, d.body);
  text += ",\"format\":" + std::to_string(d.format) + ",\"id\":";
  core::json::append_escaped(text, d.id);
  text += ",\"kind\":";
  core::json::append_escaped(text, d.kind);
  text += ",\"metadata\":";
  core::json::append_compact(text, d.metadata, core::json::FloatStyle::Document);
  text += "}";
  return core::sha256_hex(text);
}

TEST(DocumentChecksum, LongStringsGiveTheSameChecksumThroughTheCache) {
  struct Case {
    const char* name;
    std::size_t length;
    char fill;
    bool cached;
  };
  const Case cases[] = {
      {"just below the lower bound", 8191, 'a', false},
      {"at the lower bound", 8192, 'b', true},
      // Any text at the upper bound goes through the cache but is too large to stay: raw plus literal pass
      // the total bound.
      {"at the upper bound", 1048576, 'c', false},
      {"well within the bounds", 500000, 'c', true},
      {"just above the upper bound", 1048577, 'd', false},
      {"quotes whose literal would pass the total bound", 1048576, '"', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text(c.length, c.fill);
    // As the body and as a string inside the metadata, at any depth and in arrays.
    const Document d = document("note", json{{"memo", {{"layers", json::array({text})}}}}, text);
    EXPECT_EQ(compute_document_checksum(d).value(), uncached_checksum(d));
    EXPECT_EQ(EscapedStringCache::process().holds(text), c.cached);
    EXPECT_EQ(compute_document_checksum(d).value(), uncached_checksum(d));  // now from the cache where stored
  }
}

TEST(DocumentChecksum, CacheKeepsTheTwoMostRecentlyUsedTexts) {
  EscapedStringCache cache;
  const std::string first(10000, '1'), second(10000, '2'), third(10000, '\n');
  std::string out;
  for (const std::string* text : {&first, &second, &third}) cache.append(out, *text);
  EXPECT_FALSE(cache.holds(first));
  EXPECT_TRUE(cache.holds(second));
  EXPECT_TRUE(cache.holds(third));
  EXPECT_EQ(cache.total_bytes(), 10000 + 10002 + 10000 + 20002);

  // Using the second makes the third the least recently used; the first, escaped anew, evicts it.
  cache.append(out, second);
  cache.append(out, first);
  EXPECT_TRUE(cache.holds(first));
  EXPECT_TRUE(cache.holds(second));
  EXPECT_FALSE(cache.holds(third));

  // A large entry stays beside one small one; a further entry that does not fit beside it evicts both.
  const std::string big(600000, '\\'), other(300000, 'x');
  cache.append(out, big);
  EXPECT_TRUE(cache.holds(big));
  EXPECT_TRUE(cache.holds(first));
  EXPECT_EQ(cache.total_bytes(), 20002 + 1800002);
  cache.append(out, other);
  EXPECT_FALSE(cache.holds(big));
  EXPECT_FALSE(cache.holds(first));
  EXPECT_TRUE(cache.holds(other));
  EXPECT_EQ(cache.total_bytes(), 600002);

  std::string expected;
  for (const std::string* text : {&first, &second, &third, &second, &first, &big, &other}) {
    core::json::append_escaped(expected, *text);
  }
  EXPECT_EQ(out, expected);
}

TEST(DocumentChecksum, CacheServesThreadsThatEvictEachOthersEntries) {
  // Three long texts over two entries: every thread keeps evicting what another may still be appending.
  EscapedStringCache cache;
  const std::vector<std::string> texts = {std::string(20000, 'a'), std::string(20000, '"'), std::string(20000, '\n')};
  std::vector<std::string> expected;
  for (const std::string& text : texts) {
    std::string literal;
    core::json::append_escaped(literal, text);
    expected.push_back(literal);
  }
  std::atomic<int> mismatches = 0;
  std::vector<std::thread> threads;
  for (int thread_index = 0; thread_index < 4; ++thread_index) {
    threads.emplace_back([&, thread_index] {
      for (int round = 0; round < 200; ++round) {
        const std::size_t pick = static_cast<std::size_t>(thread_index + round) % texts.size();
        std::string out;
        cache.append(out, texts[pick]);
        if (out != expected[pick]) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_LE(cache.total_bytes(), EscapedStringCache::kMaxTotalBytes);
}

TEST(StableChecksum, LeavesOutVolatileMetadata) {
  const json base = *core::json::parse(R"({"memo":{"title":"T","last_edited_at":"1"},"placement":{"parent":"g","position":1},
                                    "settings_modified_at":"s1","notifications":[1],"updated_at":"u1","tags":[]})");
  const std::string note = document_stable_checksum(document("note", base)).value();
  const std::string folder = document_stable_checksum(document("folder", base)).value();

  struct Case {
    const char* name;
    const char* pointer;
    json value;
    bool note_changes;
    bool folder_changes;
  };
  const Case cases[] = {
      {"settings time", "/settings_modified_at", "s2", false, false},
      {"notifications", "/notifications", json::array(), false, false},
      {"last edit", "/memo/last_edited_at", "2", false, false},
      {"position", "/placement/position", 7, false, false},
      {"top-level updated_at", "/updated_at", "u2", true, false},
      {"title", "/memo/title", "U", true, true},
      {"parent", "/placement/parent", "h", true, true},
      {"tags", "/tags", json::array({"x"}), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json changed = base;
    changed[json::json_pointer(c.pointer)] = c.value;
    EXPECT_EQ(document_stable_checksum(document("note", changed)).value() != note, c.note_changes);
    EXPECT_EQ(document_stable_checksum(document("folder", changed)).value() != folder, c.folder_changes);
  }

  // The body, the id and the kind count; the given document stays as it was.
  const Document original = document("note", base, "body");
  const Document copy = original;
  EXPECT_NE(document_stable_checksum(original).value(), note);
  EXPECT_TRUE(core::json::json_equal(original.metadata, copy.metadata));
  EXPECT_NE(document_stable_checksum(document("note", base, "", "m2")).value(), note);

  // Missing "memo" and "placement" are digested as null, so the plain checksum differs.
  const Document bare = document("note", json{{"tags", json::array()}});
  const std::string stable = document_stable_checksum(bare).value();
  EXPECT_NE(stable, compute_document_checksum(bare).value());
  EXPECT_EQ(stable, compute_document_checksum(
                        document("note", json{{"tags", json::array()}, {"memo", nullptr}, {"placement", nullptr}}))
                        .value());
  // A "memo" that is not an object is kept as it is.
  EXPECT_NE(document_stable_checksum(document("note", json{{"memo", "a"}})).value(),
            document_stable_checksum(document("note", json{{"memo", "b"}})).value());
}

}  // namespace
}  // namespace quillet::documents
