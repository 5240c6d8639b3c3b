#include "agent_task/interp/document_evidence.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "application_api_types/core_types/write_receipts.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"

namespace quillet::agent_task::interp {

namespace api = application_api_types;

namespace {

constexpr std::string_view kEditTool = "documents_edit";
constexpr std::size_t kMostReplacements = 128;
constexpr std::uint64_t kMostReplacementBytes = 8388608;
constexpr std::uint64_t kLargestByteCount = 8388608;
constexpr std::uint64_t kLargestCarriedText = 8192;

std::string_view layer_name(api::TextLayer layer) {
  return layer == api::TextLayer::Processed ? "processed" : "source";
}

// The raw arguments: an object whose "replacements" array holds at most 128 objects of two strings whose lengths
// add up to at most 8 MiB.
bool raw_arguments_fit(const Json& args) {
  if (!args.is_object()) return false;
  auto replacements = args.find("replacements");
  if (replacements == args.end() || !replacements->is_array()) return false;
  std::uint64_t total = 0;
  for (const Json& item : *replacements) {
    if (!item.is_object()) return false;
    auto old_text = item.find("old_text");
    auto new_text = item.find("new_text");
    if (old_text == item.end() || new_text == item.end() || !old_text->is_string() || !new_text->is_string())
      return false;
    total += old_text->get_ref<const std::string&>().size();
    if (total > kMostReplacementBytes) return false;
    total += new_text->get_ref<const std::string&>().size();
    if (total > kMostReplacementBytes) return false;
  }
  return replacements->size() <= kMostReplacements;
}

bool result_agrees(const api::EditRequest& request, const api::DocumentEditResult& result,
                   const std::map<std::string, std::string>& latest_revisions) {
  const api::MutationResult& receipt = result.receipt;
  if (!result.exact_edit_proof || !receipt.memo) return false;
  const api::ExactEditCommitProof& proof = *result.exact_edit_proof;
  if (receipt.status != "committed" || receipt.operation_id.empty()) return false;
  if (std::find(receipt.affected_ids.begin(), receipt.affected_ids.end(), request.memo_id) ==
      receipt.affected_ids.end())
    return false;
  if (receipt.memo->memo_id != request.memo_id || proof.version != 1 || proof.text_layer != request.text_layer ||
      proof.before_revision != request.expected_revision || proof.after_revision != receipt.memo->revision ||
      proof.before_revision.empty() || proof.after_revision.empty())
    return false;
  auto latest = latest_revisions.find(request.memo_id);
  if (latest == latest_revisions.end() || latest->second != proof.after_revision) return false;
  return proof.before_byte_count.value <= kLargestByteCount && proof.after_byte_count.value <= kLargestByteCount;
}

// Base byte count times the sum of the `old_text` lengths (an empty one counting 1); none on overflow.
std::optional<std::uint64_t> rederivation_cost(const api::EditRequest& request, std::uint64_t base_bytes) {
  std::uint64_t weight = 0;
  for (const api::Replacement& r : request.replacements) {
    const std::uint64_t w = r.old_text.empty() ? 1 : r.old_text.size();
    if (weight > std::numeric_limits<std::uint64_t>::max() - w) return std::nullopt;
    weight += w;
  }
  if (weight != 0 && base_bytes > std::numeric_limits<std::uint64_t>::max() / weight) return std::nullopt;
  return weight * base_bytes;
}

// The byte count after the replacements, projected from the one before; none when it would leave the range.
std::optional<std::uint64_t> projected_size(const api::EditRequest& request, std::uint64_t before) {
  std::uint64_t size = before;
  for (const api::Replacement& r : request.replacements) {
    if (r.old_text.size() > size) return std::nullopt;
    size -= r.old_text.size();
    if (size > std::numeric_limits<std::uint64_t>::max() - r.new_text.size()) return std::nullopt;
    size += r.new_text.size();
  }
  return size;
}

}  // namespace

std::vector<ExactEditEvidence> collect_exact_edit_evidence(const Scope& scope, std::span<const StepRecord> steps,
                                                           const std::map<std::string, std::string>& latest_revisions,
                                                           std::uint64_t& budget, bool presented_only,
                                                           const DocumentEvidenceServices& services) {
  std::vector<ExactEditEvidence> evidence;
  if (!scope.presented_results || steps.empty() || scope.vars.empty()) return evidence;
  std::set<std::pair<std::string, std::string>> reported;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    const auto* tool = std::get_if<ToolStep>(&step->kind);
    if (step->error || tool == nullptr || tool->tool != kEditTool) continue;
    auto var = scope.vars.find(step->out);
    if (var == scope.vars.end()) continue;
    const auto* source = std::get_if<ToolSource>(&var->second.source);
    if (source == nullptr || source->name != kEditTool || var->second.value != step->result_full) continue;
    if (!raw_arguments_fit(step->args)) continue;
    auto request = core::json::decode_value<api::EditRequest>(Json(step->args));
    if (!request) continue;
    auto result = core::json::decode_value<api::DocumentEditResult>(Json(step->result_full));
    if (!result || !result_agrees(*request, *result, latest_revisions)) continue;
    const api::ExactEditCommitProof& proof = *result->exact_edit_proof;
    const std::string_view layer = layer_name(proof.text_layer);
    auto base = services.reconstruct_text(scope, request->memo_id, proof.before_revision, layer, presented_only);
    if (!base || base->byte_count != proof.before_byte_count.value ||
        base->content_digest != proof.before_content_digest)
      continue;
    auto cost = rederivation_cost(*request, proof.before_byte_count.value);
    if (!cost || *cost > budget) continue;
    budget -= *cost;
    auto after_size = projected_size(*request, proof.before_byte_count.value);
    if (!after_size || *after_size != proof.after_byte_count.value) continue;
    // The re-derivation needs at least one replacement.
    if (request->replacements.empty()) continue;
    auto text = services.apply_replacements(base->text, api::EditCandidate{request->replacements});
    if (!text || text->size() != proof.after_byte_count.value || core::sha256_hex(*text) != proof.after_content_digest)
      continue;
    if (!reported.emplace(request->memo_id, std::string(layer)).second) continue;
    ExactEditEvidence& entry = evidence.emplace_back();
    if (proof.after_byte_count.value <= kLargestCarriedText) entry.committed_text = std::move(*text);
    entry.proof = proof;
    entry.request = std::move(*request);
    entry.output_name = step->out;
  }
  return evidence;
}

}  // namespace quillet::agent_task::interp
