// simdjson's on-demand API reading the benchmark's application records into the same records by hand: member types,
// unknown members of the closed records and missing required members are checked, as the codec checks them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "codec_bench_api.h"

namespace bench_types {
namespace {

namespace api = quillet::application_api_types;
using simdjson::ondemand::object;
using simdjson::ondemand::value;

bool read_string(value v, std::string& out) {
  std::string_view s;
  if (v.get_string().get(s)) return false;
  out.assign(s);
  return true;
}

bool read_strings(value v, std::vector<std::string>& out) {
  simdjson::ondemand::array a;
  if (v.get_array().get(a)) return false;
  for (auto item : a) {
    value e;
    if (item.get(e) || !read_string(e, out.emplace_back())) return false;
  }
  return true;
}

// Walks the members of the object `v`, handing each key and value to `member`; false when `v` is no object or
// `member` refuses one.
template <class Member>
bool read_members(value v, Member member) {
  object o;
  if (v.get_object().get(o)) return false;
  for (auto field : o) {
    std::string_view key;
    value fv;
    if (field.unescaped_key().get(key) || field.value().get(fv) || !member(key, fv)) return false;
  }
  return true;
}

bool read_capabilities(value v, api::ObjectCapabilities& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool* target = nullptr;
    if (key == "can_edit") target = &out.can_edit, seen |= 1;
    else if (key == "can_create_reminder") target = &out.can_create_reminder, seen |= 2;
    else if (key == "can_create_agent_plan") target = &out.can_create_agent_plan, seen |= 4;
    else if (key == "can_select_text_layer") target = &out.can_select_text_layer;
    else return false;
    return !fv.get_bool().get(*target);
  }) && seen == 7;
}

bool read_memo(value v, api::MutationMemo& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "memo_id") ok = read_string(fv, out.memo_id), seen |= 1;
    else if (key == "revision") ok = read_string(fv, out.revision), seen |= 2;
    else if (key == "title") ok = read_string(fv, out.title), seen |= 4;
    else if (key == "source") ok = read_string(fv, out.source), seen |= 8;
    else if (key == "lifecycle") {
      std::string_view s;
      ok = !fv.get_string().get(s) && (s == "draft" || s == "saved");
      out.lifecycle = s == "draft" ? api::Lifecycle::Draft : api::Lifecycle::Saved;
      seen |= 16;
    } else if (key == "expires_at") {
      bool is_null = false;
      ok = !fv.is_null().get(is_null) && (is_null || read_string(fv, out.expires_at.emplace()));
    } else if (key == "capabilities") ok = read_capabilities(fv, out.capabilities), seen |= 32;
    return ok;
  }) && seen == 63;
}

bool read_warning(value v, api::MutationWarning& out) {
  bool code = false;
  bool folder = false;
  auto& warning = out.emplace<api::DestinationMissingWarning>();
  return read_members(v, [&](std::string_view key, value fv) {
    if (key == "code") {
      std::string_view s;
      code = !fv.get_string().get(s) && s == "DESTINATION_MISSING";
      return code;
    }
    if (key == "folder_id") return folder = read_string(fv, warning.folder_id);
    return false;
  }) && code && folder;
}

bool read_resource(value v, api::ResourceVersion& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    std::string* target = nullptr;
    if (key == "resource_id") target = &out.resource_id, seen |= 1;
    else if (key == "revision") target = &out.revision, seen |= 2;
    else if (key == "kind") target = &out.kind, seen |= 4;
    else return false;
    if (!read_string(fv, *target)) return false;
    return true;
  }) && seen == 7;
}

template <class T, class Read>
bool read_list(value v, std::vector<T>& out, Read read) {
  simdjson::ondemand::array a;
  if (v.get_array().get(a)) return false;
  for (auto item : a) {
    value e;
    if (item.get(e) || !read(e, out.emplace_back())) return false;
  }
  return true;
}

bool read_optional_string(value v, std::optional<std::string>& out) {
  bool is_null = false;
  if (v.is_null().get(is_null)) return false;
  if (is_null) {
    out.reset();
    return true;
  }
  return read_string(v, out.emplace());
}

bool read_placement(value v, api::SharedMemoPlacement& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "memo_id") ok = read_string(fv, out.memo_id), seen |= 1;
    else if (key == "explicit_folder_ids") ok = read_strings(fv, out.explicit_folder_ids), seen |= 2;
    else if (key == "effective_folder_ids") ok = read_strings(fv, out.effective_folder_ids), seen |= 4;
    else if (key == "origin_id") ok = read_optional_string(fv, out.origin_id);
    else return false;
    return ok;
  }) && seen == 7;
}

bool read_snapshot(value v, api::MemoSnapshot& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "memo_id") ok = read_string(fv, out.memo_id), seen |= 1;
    else if (key == "revision") ok = read_string(fv, out.revision), seen |= 2;
    else if (key == "title") ok = read_string(fv, out.title), seen |= 4;
    else if (key == "source") ok = read_string(fv, out.source), seen |= 8;
    else if (key == "lifecycle") {
      std::string_view s;
      ok = !fv.get_string().get(s) && (s == "draft" || s == "saved");
      out.lifecycle = s == "draft" ? api::Lifecycle::Draft : api::Lifecycle::Saved;
      seen |= 16;
    } else if (key == "created_at") ok = read_string(fv, out.created_at), seen |= 32;
    else if (key == "expires_at") ok = read_optional_string(fv, out.expires_at);
    else if (key == "pinned") ok = !fv.get_bool().get(out.pinned), seen |= 64;
    else if (key == "tag_ids") ok = read_strings(fv, out.tag_ids), seen |= 128;
    else if (key == "category_ids") ok = read_strings(fv, out.category_ids), seen |= 256;
    else if (key == "parent_folder_id") ok = read_optional_string(fv, out.parent_folder_id);
    else if (key == "draft_destination_folder_id") ok = read_optional_string(fv, out.draft_destination_folder_id);
    else if (key == "shared_folder_placement") ok = read_placement(fv, out.shared_folder_placement.emplace());
    else if (key == "capabilities") ok = read_capabilities(fv, out.capabilities), seen |= 512;
    else return false;  // the page's snapshots carry no document link
    return ok;
  }) && seen == 1023;
}

bool read_memo_page(value v, api::MemoPage& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "items") ok = read_list(fv, out.items, read_snapshot), seen |= 1;
    else if (key == "next_cursor") ok = read_optional_string(fv, out.next_cursor), seen |= 2;
    else return false;
    return ok;
  }) && seen == 3;
}

// The position of `names`' entry equal to the string `v`, as the enumeration E.
template <class E, std::size_t N>
bool read_name(value v, const std::array<std::string_view, N>& names, E& out) {
  std::string_view s;
  if (v.get_string().get(s)) return false;
  for (std::size_t k = 0; k < N; ++k) {
    if (names[k] == s) {
      out = static_cast<E>(k);
      return true;
    }
  }
  return false;
}

constexpr std::array<std::string_view, 3> kConflictSources = {"previous", "sync", "editing"};
constexpr std::array<std::string_view, 6> kConflictKinds = {"previous",       "changed_copies",  "missing_local",
                                                            "missing_remote", "provider_copies", "invalid_copy"};
constexpr std::array<std::string_view, 5> kOwnerKinds = {"memo", "folder", "tag", "category", "report"};
constexpr std::array<std::string_view, 6> kChoiceKinds = {"local", "remote", "both", "later", "delete", "merge"};
constexpr std::array<std::string_view, 6> kVariantSources = {"local", "previous", "provider", "base", "agent", "saved"};

bool read_optional_size(value v, std::optional<quillet::core::json::Size>& out) {
  bool is_null = false;
  if (v.is_null().get(is_null)) return false;
  if (is_null) {
    out.reset();
    return true;
  }
  return !v.get_uint64().get(out.emplace().value);
}

bool read_owner(value v, api::ConflictOwner& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "kind") ok = read_name(fv, kOwnerKinds, out.kind), seen |= 1;
    else if (key == "resource_id") ok = read_string(fv, out.resource_id), seen |= 2;
    else return false;
    return ok;
  }) && seen == 3;
}

bool read_variant(value v, api::ConflictVariant& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "variant_id") ok = read_string(fv, out.variant_id), seen |= 1;
    else if (key == "label") ok = read_string(fv, out.label), seen |= 2;
    else if (key == "missing") ok = !fv.get_bool().get(out.missing);
    else if (key == "source") ok = read_name(fv, kVariantSources, out.source);
    else if (key == "version") ok = read_string(fv, out.version);
    else if (key == "verified") ok = !fv.get_bool().get(out.verified);
    else if (key == "truncated") ok = !fv.get_bool().get(out.truncated);
    else if (key == "mergeable") ok = !fv.get_bool().get(out.mergeable);
    else if (key == "body_bytes") ok = !fv.get_uint64().get(out.body_bytes.value);
    else if (key == "body_digest") ok = read_string(fv, out.body_digest);
    else if (key == "metadata_bytes") ok = read_optional_size(fv, out.metadata_bytes);
    else if (key == "metadata_digest") ok = read_optional_string(fv, out.metadata_digest);
    else if (key == "attachment_count") ok = !fv.get_uint64().get(out.attachment_count.value);
    return ok;
  }) && seen == 3;
}

bool read_deletion_group(value v, api::ConflictDeletionGroup& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "dependency_conflict_id") ok = read_string(fv, out.dependency_conflict_id), seen |= 1;
    else if (key == "owner_conflict_ids") ok = read_strings(fv, out.owner_conflict_ids), seen |= 2;
    else return false;
    return ok;
  }) && seen == 3;
}

bool read_choice(value v, api::ConflictChoiceKind& out) { return read_name(v, kChoiceKinds, out); }

bool read_conflict(value v, api::ConflictSnapshot& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "conflict_id") ok = read_string(fv, out.conflict_id), seen |= 1;
    else if (key == "revision") ok = read_string(fv, out.revision), seen |= 2;
    else if (key == "variants") ok = read_list(fv, out.variants, read_variant), seen |= 4;
    else if (key == "source") ok = read_name(fv, kConflictSources, out.source);
    else if (key == "kind") ok = read_name(fv, kConflictKinds, out.kind);
    else if (key == "owner") ok = read_owner(fv, out.owner);
    else if (key == "title") ok = read_string(fv, out.title);
    else if (key == "local_available") ok = !fv.get_bool().get(out.local_available);
    else if (key == "available_choices") ok = read_list(fv, out.available_choices, read_choice);
    else if (key == "base_variant_id") ok = read_optional_string(fv, out.base_variant_id);
    else if (key == "automatic_merge_available") ok = !fv.get_bool().get(out.automatic_merge_available);
    else if (key == "related_deletions") ok = read_list(fv, out.related_deletions, read_deletion_group);
    else return false;
    return ok;
  }) && seen == 7;
}

bool read_mutation(value v, api::MutationResult& out) {
  unsigned seen = 0;
  return read_members(v, [&](std::string_view key, value fv) {
    bool ok = true;
    if (key == "operation_id") ok = read_string(fv, out.operation_id), seen |= 1;
    else if (key == "affected_ids") ok = read_strings(fv, out.affected_ids), seen |= 2;
    else if (key == "status") ok = read_string(fv, out.status), seen |= 4;
    else if (key == "memo") {
      bool is_null = false;
      ok = !fv.is_null().get(is_null) && (is_null || read_memo(fv, out.memo.emplace()));
    } else if (key == "warnings") ok = read_list(fv, out.warnings, read_warning);
    else if (key == "resources") ok = read_list(fv, out.resources, read_resource);
    return ok;
  }) && seen == 7;
}

// Reads the whole of `text` as T with `read`, once per iteration.
template <class T>
void run_document(benchmark::State& state, const std::string& text, bool (*read)(value, T&)) {
  simdjson::ondemand::parser parser;
  const simdjson::padded_string padded(text);
  for (auto _ : state) {
    T out;
    simdjson::ondemand::document doc;
    value v;
    if (parser.iterate(padded).get(doc) || doc.get_value().get(v) || !read(v, out)) {
      state.SkipWithError("simdjson read failed");
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void mutation_simdjson(benchmark::State& s) { run_document(s, mutation_text(), read_mutation); }
void memo_page_simdjson(benchmark::State& s) { run_document(s, memo_page_text(), read_memo_page); }
void conflict_simdjson(benchmark::State& s) { run_document(s, conflict_text(), read_conflict); }
BENCHMARK(mutation_simdjson)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(memo_page_simdjson)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(conflict_simdjson)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace bench_types
