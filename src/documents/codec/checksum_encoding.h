// The checksum of a document: SHA-256, as 64 lower-case hexadecimal digits, of the canonical compact JSON of its
// other five fields, {"body":...,"format":...,"id":...,"kind":...,"metadata":...}, with metadata members in byte
// order at every depth and floats in the document form ("100.0", "1e+16"). The stored checksum never covers
// itself.
//
// One document is checksummed several times in a row (built, verified, stable form), so the JSON literals of
// the two most recently used long strings are kept in a process-wide cache (EscapedStringCache). Any thread may
// compute checksums; the cache is behind one mutex that is never held while a string is escaped or appended.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::documents {

// The checksum of `document`, whatever its `checksum` field holds. Does not validate the document.
core::Result<std::string> compute_document_checksum(const Document& document);

// A validated document (format 1) carrying its checksum; the validation error otherwise.
core::Result<Document> make_checksummed_document(std::string_view kind, std::string_view id, nlohmann::json metadata,
                                                 std::string body);

// The JSON string literals (quotes included) of the two most recently used texts of 8,192 to 1,048,576 bytes.
// An entry whose raw plus encoded size exceeds 2,097,152 bytes is never stored, and the sizes of all entries
// together never exceed that either. Encoded literals are shared blocks: an entry evicted by one thread stays
// readable by another that is still appending it.
class EscapedStringCache {
 public:
  static constexpr std::size_t kMinBytes = 8192;
  static constexpr std::size_t kMaxBytes = 1048576;
  static constexpr std::size_t kMaxTotalBytes = 2097152;
  static constexpr std::size_t kMaxEntries = 2;

  // The one cache of the process, created on first use.
  static EscapedStringCache& process();

  // Appends the JSON string literal of `text` to `out`: through the cache when the text's length is within
  // the bounds, escaped directly otherwise. The bytes are the same either way.
  void append(std::string& out, std::string_view text);

  // Whether an entry holds exactly `text`, and the raw plus encoded size of all entries.
  bool holds(std::string_view text) const;
  std::size_t total_bytes() const;

 private:
  struct Entry {
    std::string raw;
    std::shared_ptr<const std::string> encoded;
    std::size_t size() const { return raw.size() + encoded->size(); }
  };
  // The entry holding `text`, moved to the front, or none. Called with the lock held.
  std::shared_ptr<const std::string> find_and_promote(std::string_view text);

  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::size_t total_bytes_ = 0;
};

// Appends the JSON string literal of `text` to `buffer` through the process-wide cache.
void write_cached_json_string(std::string& buffer, std::string_view text);

}  // namespace quillet::documents
