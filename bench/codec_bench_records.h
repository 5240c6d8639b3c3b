// The records of the codec benchmark, shared by the codec's readers and the hand-written baselines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// The JSON texts of one small record and one large record, written by the codec.
const std::string& small_text();
const std::string& large_text();

}  // namespace bench_types
