#include "documents/codec/checksum_encoding.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/write.h"
#include "documents/projection/projection.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

// The canonical compact form of a metadata value: members in the value's own (ascending byte) order, document
// floats, every string value through the escaped-string cache and member names written plainly. Walks without
// recursion, since metadata built in memory has no depth limit.
void append_canonical_metadata(std::string& out, const json& root) {
  struct Open {
    const json* node;
    json::const_iterator next;
  };
  std::vector<Open> open;
  const json* value = &root;
  for (;;) {
    if (value->is_structured() && !value->empty()) {
      out.push_back(value->is_object() ? '{' : '[');
      open.push_back({value, value->cbegin()});
    } else if (value->is_string()) {
      write_cached_json_string(out, value->get_ref<const json::string_t&>());
    } else {
      core::json::append_compact(out, *value, core::json::FloatStyle::Document);
    }
    value = nullptr;
    while (value == nullptr && !open.empty()) {
      Open& top = open.back();
      if (top.next == top.node->cend()) {
        out.push_back(top.node->is_object() ? '}' : ']');
        open.pop_back();
        continue;
      }
      if (top.next != top.node->cbegin()) out.push_back(',');
      if (top.node->is_object()) {
        core::json::append_escaped(out, top.next.key());
        out.push_back(':');
      }
      value = &*top.next;
      ++top.next;
    }
    if (value == nullptr) return;
  }
}

}  // namespace

EscapedStringCache& EscapedStringCache::process() {
  static EscapedStringCache cache;
  return cache;
}

std::shared_ptr<const std::string> EscapedStringCache::find_and_promote(std::string_view text) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->raw == text) {
      entries_.splice(entries_.begin(), entries_, entry);
      return entry->encoded;
    }
  }
  return nullptr;
}

void EscapedStringCache::append(std::string& out, std::string_view text) {
  if (text.size() < kMinBytes || text.size() > kMaxBytes) {
    core::json::append_escaped(out, text);
    return;
  }
  {
    std::shared_ptr<const std::string> hit;
    {
      const std::lock_guard lock(mutex_);
      hit = find_and_promote(text);
    }
    if (hit) {
      out.append(*hit);
      return;
    }
  }
  std::string fresh;
  fresh.reserve(core::json::escaped_size(text));
  core::json::append_escaped(fresh, text);
  auto block = std::make_shared<const std::string>(std::move(fresh));
  {
    const std::lock_guard lock(mutex_);
    const std::size_t size = text.size() + block->size();
    if (size <= kMaxTotalBytes && find_and_promote(text) == nullptr) {
      while (!entries_.empty() &&
             (entries_.size() >= kMaxEntries || total_bytes_ + size > kMaxTotalBytes)) {
        total_bytes_ -= entries_.back().size();
        entries_.pop_back();
      }
      entries_.push_front(Entry{std::string(text), block});
      total_bytes_ += size;
    }
  }
  out.append(*block);
}

bool EscapedStringCache::holds(std::string_view text) const {
  const std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_) {
    if (entry.raw == text) return true;
  }
  return false;
}

std::size_t EscapedStringCache::total_bytes() const {
  const std::lock_guard lock(mutex_);
  return total_bytes_;
}

void write_cached_json_string(std::string& buffer, std::string_view text) {
  EscapedStringCache::process().append(buffer, text);
}

core::Result<std::string> compute_document_checksum(const Document& document) {
  std::string out;
  out.reserve(128);
  out += "{\"body\":";
  write_cached_json_string(out, document.body);
  out += ",\"format\":";
  out += std::to_string(document.format);
  out += ",\"id\":";
  core::json::append_escaped(out, document.id);
  out += ",\"kind\":";
  core::json::append_escaped(out, document.kind);
  out += ",\"metadata\":";
  append_canonical_metadata(out, document.metadata);
  out += '}';
  return core::sha256_hex(out);
}

core::Result<Document> make_checksummed_document(std::string_view kind, std::string_view id, nlohmann::json metadata,
                                                 std::string body) {
  Document document = QUILLET_TRY(make_document(kind, id, std::move(metadata), std::move(body)));
  document.checksum = QUILLET_TRY(compute_document_checksum(document));
  return document;
}

}  // namespace quillet::documents
