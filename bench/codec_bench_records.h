// The records of the codec benchmark, shared by the codec's readers and the hand-written baselines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.h"

namespace bench_types {

enum class Layer { Source, Processed };

struct Precondition {
  std::string memo_id;
  std::string expected_revision;
};

// The small record: an update request of about 400 bytes.
struct UpdateRequest {
  std::string memo_id;
  std::string expected_revision;
  Layer text_layer = Layer::Source;
  std::string title;
  std::optional<std::string> note;
  std::vector<std::string> tag_ids;
  bool pinned = false;
  std::uint64_t limit = 50;
  double score = 0;
  Precondition destination;
  std::string idempotency_key;
};

enum class Lifecycle { Draft, Saved };

struct Capabilities {
  bool can_edit = false;
  bool can_create_reminder = false;
  bool can_create_agent_plan = false;
  bool can_select_text_layer = false;
};

struct MemoSnapshot {
  std::string memo_id;
  std::string revision;
  std::string title;
  std::optional<std::string> source;
  Lifecycle lifecycle = Lifecycle::Saved;
  std::string created_at;
  std::optional<std::string> expires_at;
  bool pinned = false;
  std::vector<std::string> tag_ids;
  std::vector<std::string> category_ids;
  std::optional<std::string> parent_folder_id;
  std::uint64_t word_count = 0;
  Capabilities capabilities;
};

// The large record: a page of ten snapshots, about 5 KB.
struct MemoPage {
  std::vector<MemoSnapshot> items;
  std::optional<std::string> next_cursor;
};

// The record of the 10,000-record list.
struct Memo {
  std::string id;
  std::string title;
  std::optional<std::string> note;
  std::vector<std::string> tags;
  std::uint64_t words = 0;
  double score = 0;
  bool pinned = false;
  Layer layer = Layer::Source;
  Precondition precondition;
  std::string created_at;
};

const quillet::core::json::UnitEnumSpec& describe(const Layer*);
const quillet::core::json::RecordSpec& describe(const Precondition*);
const quillet::core::json::RecordSpec& describe(const UpdateRequest*);
const quillet::core::json::UnitEnumSpec& describe(const Lifecycle*);
const quillet::core::json::RecordSpec& describe(const Capabilities*);
const quillet::core::json::RecordSpec& describe(const MemoSnapshot*);
const quillet::core::json::RecordSpec& describe(const MemoPage*);
const quillet::core::json::RecordSpec& describe(const Memo*);

// ------------------------------------------------------------------------------------------------------------
// What the hand-written baselines share: each record's members by key. `read(value, member)` is the baseline's
// reader of one value into a member of any type the records hold; read_member gives the member's position (its
// bit in the record's required mask), or -1 for an unknown key or a value that does not read.

template <class R>
inline constexpr std::uint32_t kRequired = 0;
template <>
inline constexpr std::uint32_t kRequired<Precondition> = 0b11;
template <>
inline constexpr std::uint32_t kRequired<UpdateRequest> = 0b11100011011;
template <>
inline constexpr std::uint32_t kRequired<Capabilities> = 0b0111;
template <>
inline constexpr std::uint32_t kRequired<MemoSnapshot> = 0b1101111100111;
template <>
inline constexpr std::uint32_t kRequired<MemoPage> = 0b01;

inline bool enum_from_text(std::string_view text, Layer& out) {
  if (text == "source") out = Layer::Source;
  else if (text == "processed") out = Layer::Processed;
  else return false;
  return true;
}
inline bool enum_from_text(std::string_view text, Lifecycle& out) {
  if (text == "draft") out = Lifecycle::Draft;
  else if (text == "saved") out = Lifecycle::Saved;
  else return false;
  return true;
}

template <class Read, class V>
int read_member(const Read& read, std::string_view key, const V& v, Precondition& out) {
  if (key == "memo_id") return read(v, out.memo_id) ? 0 : -1;
  if (key == "expected_revision") return read(v, out.expected_revision) ? 1 : -1;
  return -1;
}

template <class Read, class V>
int read_member(const Read& read, std::string_view key, const V& v, UpdateRequest& out) {
  if (key == "memo_id") return read(v, out.memo_id) ? 0 : -1;
  if (key == "expected_revision") return read(v, out.expected_revision) ? 1 : -1;
  if (key == "text_layer") return read(v, out.text_layer) ? 2 : -1;
  if (key == "title") return read(v, out.title) ? 3 : -1;
  if (key == "note") return read(v, out.note) ? 4 : -1;
  if (key == "tag_ids") return read(v, out.tag_ids) ? 5 : -1;
  if (key == "pinned") return read(v, out.pinned) ? 6 : -1;
  if (key == "limit") return read(v, out.limit) ? 7 : -1;
  if (key == "score") return read(v, out.score) ? 8 : -1;
  if (key == "destination") return read(v, out.destination) ? 9 : -1;
  if (key == "idempotency_key") return read(v, out.idempotency_key) ? 10 : -1;
  return -1;
}

template <class Read, class V>
int read_member(const Read& read, std::string_view key, const V& v, Capabilities& out) {
  if (key == "can_edit") return read(v, out.can_edit) ? 0 : -1;
  if (key == "can_create_reminder") return read(v, out.can_create_reminder) ? 1 : -1;
  if (key == "can_create_agent_plan") return read(v, out.can_create_agent_plan) ? 2 : -1;
  if (key == "can_select_text_layer") return read(v, out.can_select_text_layer) ? 3 : -1;
  return -1;
}

template <class Read, class V>
int read_member(const Read& read, std::string_view key, const V& v, MemoSnapshot& out) {
  if (key == "memo_id") return read(v, out.memo_id) ? 0 : -1;
  if (key == "revision") return read(v, out.revision) ? 1 : -1;
  if (key == "title") return read(v, out.title) ? 2 : -1;
  if (key == "source") return read(v, out.source) ? 3 : -1;
  if (key == "lifecycle") return read(v, out.lifecycle) ? 4 : -1;
  if (key == "created_at") return read(v, out.created_at) ? 5 : -1;
  if (key == "expires_at") return read(v, out.expires_at) ? 6 : -1;
  if (key == "pinned") return read(v, out.pinned) ? 7 : -1;
  if (key == "tag_ids") return read(v, out.tag_ids) ? 8 : -1;
  if (key == "category_ids") return read(v, out.category_ids) ? 9 : -1;
  if (key == "parent_folder_id") return read(v, out.parent_folder_id) ? 10 : -1;
  if (key == "word_count") return read(v, out.word_count) ? 11 : -1;
  if (key == "capabilities") return read(v, out.capabilities) ? 12 : -1;
  return -1;
}

template <class Read, class V>
int read_member(const Read& read, std::string_view key, const V& v, MemoPage& out) {
  if (key == "items") return read(v, out.items) ? 0 : -1;
  if (key == "next_cursor") return read(v, out.next_cursor) ? 1 : -1;
  return -1;
}

// The JSON texts of one small record and one large record, written by the codec.
const std::string& small_text();
const std::string& large_text();

}  // namespace bench_types
