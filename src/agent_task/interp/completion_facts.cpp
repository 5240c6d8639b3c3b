#include "agent_task/interp/completion_facts.h"

#include <algorithm>
#include <limits>

#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "memos/selection_source/selection_annotation.h"

namespace quillet::agent_task::interp {

namespace api = application_api_types;

SourceReferenceSet source_reference_set(std::vector<api::AnalysisSource> references) {
  SourceReferenceSet set;
  for (api::AnalysisSource& ref : references) {
    std::string layer = core::json::write_compact(core::json::to_value(ref.text_layer));
    set.emplace(std::move(ref.memo_id), std::move(ref.expected_revision), std::move(layer));
  }
  return set;
}

std::string source_reference_digest(const SourceReferenceSet& set) {
  std::string text = "[";
  for (const auto& [memo_id, revision, layer] : set) {
    if (text.size() > 1) text += ',';
    text += '[';
    core::json::append_escaped(text, memo_id);
    text += ',';
    core::json::append_escaped(text, revision);
    text += ',';
    core::json::append_escaped(text, layer);
    text += ']';
  }
  text += ']';
  return core::sha256_hex(text);
}

std::vector<Json> memo_postcondition_values(std::span<const api::MemoSnapshot> memos) {
  std::vector<Json> values;
  values.reserve(memos.size());
  for (const api::MemoSnapshot& memo : memos) {
    Json& value = values.emplace_back(Json::object());
    value["memo_id"] = memo.memo_id;
    value["revision"] = memo.revision;
    value["title"] = memo.title;
    value["lifecycle"] = memo.lifecycle == api::Lifecycle::Saved ? "saved" : "draft";
    value["tag_ids"] = memo.tag_ids;
    value["category_ids"] = memo.category_ids;
    value["parent_folder_id"] = memo.parent_folder_id ? Json(*memo.parent_folder_id) : Json(nullptr);
    value["pinned"] = memo.pinned;
  }
  return values;
}

std::vector<Json> folder_snapshot_values(std::span<const api::FolderSnapshot> folders) {
  std::vector<Json> values;
  values.reserve(folders.size());
  for (const api::FolderSnapshot& folder : folders) values.push_back(core::json::to_value(folder));
  return values;
}

bool has_resource_version(std::span<const api::ResourceVersion> resources, std::string_view kind, std::string_view id,
                          std::string_view revision) {
  return std::any_of(resources.begin(), resources.end(), [&](const api::ResourceVersion& r) {
    return r.kind == kind && r.resource_id == id && r.revision == revision;
  });
}

std::size_t count_memo_and_folder_resources(std::span<const api::ResourceVersion> resources) {
  return static_cast<std::size_t>(std::count_if(resources.begin(), resources.end(), [](const api::ResourceVersion& r) {
    return r.kind == "memo" || r.kind == "folder";
  }));
}

Json result_kind_to_value(api::ResultKind kind) { return core::json::to_value(kind); }

namespace {

constexpr std::size_t kMostBodies = 8;
constexpr std::size_t kMostStepsExamined = 256;
constexpr std::uint64_t kMostMarkdownBytes = 8388608;
constexpr std::uint64_t kMostCarriedText = 8192;

const std::string* tool_of(const StepRecord& step) {
  const auto* tool = std::get_if<ToolStep>(&step.kind);
  return tool == nullptr ? nullptr : &tool->tool;
}

// The scope value the step wrote, when a tool of the step's own name produced it and it still equals the step's
// full result.
const ScopeVar* bound_value(const StepRecord& step, const std::string& tool, const Scope& scope) {
  auto var = scope.vars.find(step.out);
  if (var == scope.vars.end()) return nullptr;
  const auto* source = std::get_if<ToolSource>(&var->second.source);
  if (source == nullptr || source->name != tool || var->second.value != step.result_full) return nullptr;
  return &var->second;
}

// The exact five members of a body commit proof, checked on the JSON before it is decoded.
bool proof_shape_holds(const Json& proof, const std::string& revision, std::uint64_t markdown_bytes) {
  if (!proof.is_object() || proof.size() != 5) return false;
  const std::string* proof_revision = core::json::find_string_member(proof, "revision");
  const std::string* digest = core::json::find_string_member(proof, "content_digest");
  const Json* version = core::json::find_member(proof, "version");
  const std::string* layer = core::json::find_string_member(proof, "text_layer");
  const Json* bytes = core::json::find_member(proof, "byte_count");
  return proof_revision != nullptr && *proof_revision == revision && digest != nullptr && digest->size() == 64 &&
         version != nullptr && version->is_number_unsigned() && version->get<std::uint64_t>() == 1 &&
         layer != nullptr && (*layer == "source" || *layer == "processed") && bytes != nullptr &&
         bytes->is_number_unsigned() && bytes->get<std::uint64_t>() == markdown_bytes;
}

bool array_holds_string(const Json* array, std::string_view text) {
  if (array == nullptr || !array->is_array()) return false;
  return std::any_of(array->begin(), array->end(),
                     [&](const Json& v) { return v.is_string() && v.get_ref<const std::string&>() == text; });
}

}  // namespace

std::vector<CommittedBody> collect_committed_body_texts(std::span<const StepRecord> steps, const Scope& scope,
                                                        const std::map<std::string, std::string>& memo_revisions,
                                                        std::uint64_t& budget) {
  std::vector<CommittedBody> bodies;
  if (scope.vars.empty()) return bodies;
  std::set<PairKey> reported;
  std::size_t examined = 0;
  for (auto step = steps.rbegin(); step != steps.rend() && examined < kMostStepsExamined; ++step, ++examined) {
    if (bodies.size() == kMostBodies) break;
    const std::string* tool = tool_of(*step);
    if (step->error || tool == nullptr ||
        (*tool != "documents_replace" && *tool != "drafts_create" && *tool != "memos_create"))
      continue;
    const ScopeVar* var = bound_value(*step, *tool, scope);
    if (var == nullptr) continue;
    const Json& value = var->value;
    const std::string* markdown = core::json::find_string_member(step->args, "markdown");
    const Json* memo = core::json::find_member(value, "memo");
    const std::string* memo_id = memo != nullptr ? core::json::find_string_member(*memo, "memo_id") : nullptr;
    const std::string* revision = memo != nullptr ? core::json::find_string_member(*memo, "revision") : nullptr;
    const Json* proof = core::json::find_member(value, "body_commit_proof");
    if (markdown == nullptr || memo_id == nullptr || revision == nullptr || proof == nullptr) continue;
    const std::uint64_t markdown_bytes = markdown->size();
    if (markdown_bytes > kMostMarkdownBytes || markdown_bytes > budget) continue;
    if (memo_id->empty() || memo_id->size() > 1024 || revision->empty() || revision->size() > 512) continue;
    if (!proof_shape_holds(*proof, *revision, markdown_bytes)) continue;
    const std::string* status = core::json::find_string_member(value, "status");
    const std::string* operation_id = core::json::find_string_member(value, "operation_id");
    if (status == nullptr || *status != "committed" || operation_id == nullptr || operation_id->empty() ||
        !array_holds_string(core::json::find_member(value, "affected_ids"), *memo_id))
      continue;
    auto current = memo_revisions.find(*memo_id);
    if (current == memo_revisions.end() || current->second != *revision) continue;
    auto decoded = core::json::decode_value<api::BodyCommitProof>(*proof);
    if (!decoded) continue;
    api::TextLayer expected_layer = api::TextLayer::Source;
    if (*tool == "documents_replace") {
      const std::string* target = core::json::find_string_member(step->args, "memo_id");
      if (target == nullptr || *target != *memo_id) continue;
      const Json* layer = core::json::find_member(step->args, "text_layer");
      if (layer != nullptr) {
        const std::string* name = core::json::find_string_member(step->args, "text_layer");
        if (name == nullptr || (*name != "source" && *name != "processed")) continue;
        if (*name == "processed") expected_layer = api::TextLayer::Processed;
      }
    }
    if (decoded->version != 1 || decoded->text_layer != expected_layer || decoded->byte_count != markdown_bytes)
      continue;
    budget -= markdown_bytes;
    if (core::sha256_hex(*markdown) != decoded->content_digest) continue;
    const std::string layer_name = expected_layer == api::TextLayer::Processed ? "processed" : "source";
    if (!reported.emplace(*memo_id, layer_name).second) continue;
    CommittedBody& body = bodies.emplace_back();
    body.output_name = step->out;
    body.memo_id = *memo_id;
    body.proof = std::move(*decoded);
    body.markdown_bytes = markdown_bytes;
    if (markdown_bytes <= kMostCarriedText) body.markdown = *markdown;
  }
  return bodies;
}

bool has_conflicting_body_read(std::span<const std::string> output_names, const std::map<std::string, ScopeVar>& vars,
                               std::string_view memo_id, const api::BodyPreservationProof& proof,
                               std::string_view layer_name, std::span<const api::OperationDescriptor> catalogue) {
  for (const std::string& name : output_names) {
    auto var = vars.find(name);
    if (var == vars.end()) continue;
    const auto* source = std::get_if<ToolSource>(&var->second.source);
    if (source == nullptr) continue;
    auto operation = std::find_if(catalogue.begin(), catalogue.end(),
                                  [&](const api::OperationDescriptor& d) { return d.tool_name == source->name; });
    if (operation == catalogue.end() || operation->result_kind != api::ResultKind::Document) continue;
    const Json& read = var->second.value;
    const Json* memo = core::json::find_member(read, "memo");
    const std::string* read_memo = memo != nullptr ? core::json::find_string_member(*memo, "memo_id") : nullptr;
    const std::string* read_revision = memo != nullptr ? core::json::find_string_member(*memo, "revision") : nullptr;
    const std::string* read_layer = core::json::find_string_member(read, "text_layer");
    const Json* bytes = core::json::find_member(read, "byte_count");
    const std::string* digest = core::json::find_string_member(read, "content_digest");
    if (read_memo == nullptr || *read_memo != memo_id || read_revision == nullptr ||
        *read_revision != proof.before_revision || read_layer == nullptr || *read_layer != layer_name ||
        bytes == nullptr || !bytes->is_number_unsigned() || digest == nullptr)
      continue;
    if (bytes->get<std::uint64_t>() != proof.byte_count.value || *digest != proof.content_digest) return true;
  }
  return false;
}

bool has_selection_version(std::span<const Json> values, std::string_view selection_id, std::string_view revision) {
  return std::any_of(values.begin(), values.end(), [&](const Json& v) {
    const std::string* kind = core::json::find_string_member(v, "kind");
    const std::string* id = core::json::find_string_member(v, "resource_id");
    const std::string* rev = core::json::find_string_member(v, "revision");
    return kind != nullptr && *kind == "selection" && id != nullptr && *id == selection_id && rev != nullptr &&
           *rev == revision;
  });
}

bool json_array_has_string(std::span<const Json> values, std::string_view text) {
  return std::any_of(values.begin(), values.end(),
                     [&](const Json& v) { return v.is_string() && v.get_ref<const std::string&>() == text; });
}

bool contains_pair_key(const std::set<PairKey>& set, std::string_view first, std::string_view second) {
  return set.contains(PairKey(first, second));
}

std::optional<ConfirmableFact> next_confirmed_entry(std::map<PairKey, ConfirmableFact>& entries,
                                                    const std::map<std::string, std::string>& lookup) {
  while (!entries.empty()) {
    auto node = entries.extract(entries.begin());
    auto found = lookup.find(node.mapped().lookup_name);
    if (found != lookup.end() && found->second == node.mapped().expected) return std::move(node.mapped());
  }
  return std::nullopt;
}

std::expected<std::string, core::ApiError> annotate_selection_target(std::string_view source,
                                                                     const api::SelectionTarget& target,
                                                                     std::string_view selection_id,
                                                                     std::optional<std::string_view> comment) {
  auto range = memos::resolve_selection_target(source, target);
  if (!range) return std::unexpected(std::move(range.error()));
  auto annotated = memos::annotate_selection_source(source, range->start, range->end, selection_id, comment);
  if (!annotated) return std::unexpected(memos::selection_source_error(annotated.error()));
  return std::move(*annotated);
}

}  // namespace quillet::agent_task::interp
