#include "memos/selection_source/copied_text.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/write.h"
#include "core/text.h"
#include "memo_files/annotation_spans.h"
#include "memos/selection_source/annotation_markup.h"
#include "memos/selection_source/logical_selections.h"

namespace quillet::memos {

using Json = nlohmann::json;

core::Result<std::string> remap_annotation_ids(std::string_view text, const IdMap& selection_id_map,
                                               const IdMap& plan_id_map) {
  struct Replacement {
    std::size_t start;
    std::size_t end;
    std::string text;
  };
  std::vector<Replacement> replacements;
  for (const auto& span : memo_files::parse_annotation_spans(text)) {
    auto mapped = selection_id_map.find(std::string(span.id));
    if (mapped == selection_id_map.end()) return core::fail("Selection mapping missing");
    const std::size_t base = static_cast<std::size_t>(span.attributes.data() - text.data());
    replacements.push_back({base, base + span.id.size(), mapped->second});

    for (const auto& attribute : QUILLET_TRY(parse_annotation_attributes(span.attributes))) {
      Replacement r{base + attribute.start, base + attribute.end, {}};
      if (attribute.name == "data-plan") {
        if (auto plan = plan_id_map.find(attribute.value); plan != plan_id_map.end()) {
          r.text = " data-plan=";
          core::json::append_escaped(r.text, plan->second);
        }
      } else if (attribute.name != "data-linked-memo" && attribute.name != "data-linked-annotation") {
        continue;  // comments stay as written
      }
      replacements.push_back(std::move(r));
    }
  }
  // The ranges never overlap: each lies in the attribute block of its own span (no span is found inside another's
  // block), the id before the attributes. In text order, one pass copies the text before each range, then its
  // replacement.
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const Replacement& r : replacements) {
    out.append(text.substr(copied, r.start - copied));
    out.append(r.text);
    copied = r.end;
  }
  out.append(text.substr(copied));
  return out;
}

core::Result<std::string> unwrap_bare_annotations(std::string_view text,
                                                  const std::set<std::string>& plan_selection_ids) {
  const LogicalSelections selections = QUILLET_TRY(collect_logical_selections(text));
  std::string out(text);
  // One selection at a time, each in the text the earlier ones leave: unwrapping one can turn the text around a
  // later one into code or raw HTML, where its markup is no span any more and stays; a single pass over all the
  // spans would remove it.
  for (const auto& [id, comment] : selections) {
    if (plan_selection_ids.contains(id)) continue;
    if (comment && !core::is_blank(*comment)) continue;
    out = remove_annotation_markup(out, id);
  }
  return out;
}

core::Result<std::string> rewrite_copied_text(std::string_view text, const IdMap& selection_id_map,
                                              const IdMap& plan_id_map, const std::set<std::string>& plan_selection_ids,
                                              const IdMap& attachment_renames, const RenameAttachmentReferences& rename) {
  std::string remapped = QUILLET_TRY(remap_annotation_ids(text, selection_id_map, plan_id_map));
  std::string unwrapped = QUILLET_TRY(unwrap_bare_annotations(remapped, plan_selection_ids));
  if (attachment_renames.empty()) return unwrapped;
  if (!rename) return core::fail("Attachment references cannot be renamed here");
  return rename(unwrapped, attachment_renames);
}

core::Result<std::set<std::string>> plan_selection_ids(const Json& plans, const IdMap& selection_id_map) {
  std::set<std::string> ids;
  if (!plans.is_array()) return ids;
  for (const Json& plan : plans) {
    if (!plan.is_object()) continue;
    auto selection = plan.find("selection_id");
    if (selection == plan.end() || !selection->is_string()) continue;
    auto mapped = selection_id_map.find(selection->get_ref<const std::string&>());
    if (mapped == selection_id_map.end()) return core::fail("Plan selection mapping missing");
    ids.insert(mapped->second);
  }
  return ids;
}

std::set<std::string> anchored_selection_ids(const std::vector<std::string_view>& texts) {
  std::set<std::string> ids;
  for (std::string_view text : texts) {
    for (const auto& span : memo_files::parse_annotation_spans(text)) ids.emplace(span.id);
  }
  return ids;
}

core::Result<void> copy_selection_metadata(Json& original, std::string_view rewritten_body,
                                           const CopiedSelectionMaps& maps, std::string_view copy_memo_id,
                                           std::string_view copied_at, const RenameAttachmentReferences& rename) {
  if (!original.is_object()) return {};
  Json metadata = original;  // the caller's metadata changes only when everything succeeded
  std::vector<std::string_view> texts{rewritten_body};
  if (auto memo = metadata.find("memo"); memo != metadata.end() && memo->is_object()) {
    for (const char* layer : {"source_text", "processed_text"}) {
      if (auto text = memo->find(layer); text != memo->end() && text->is_string())
        texts.push_back(text->get_ref<const std::string&>());
    }
  }
  const std::set<std::string> anchored = anchored_selection_ids(texts);

  if (auto selections = metadata.find("selections"); selections != metadata.end() && selections->is_array()) {
    Json kept = Json::array();
    for (const Json& entry : *selections) {
      if (!entry.is_object()) continue;
      auto id = entry.find("id");
      if (id == entry.end() || !id->is_string()) continue;
      auto mapped = maps.selection_id_map.find(id->get_ref<const std::string&>());
      if (mapped == maps.selection_id_map.end() || !anchored.contains(mapped->second)) continue;

      Json copy = entry;
      copy["id"] = mapped->second;
      copy["memo_id"] = std::string(copy_memo_id);
      auto selected = copy.find("selected_text");
      if (selected == copy.end() || !selected->is_string()) return core::fail("Invalid selected text");
      *selected = QUILLET_TRY(rewrite_copied_text(selected->get_ref<const std::string&>(), maps.selection_id_map,
                                                  maps.plan_id_map, maps.plan_selection_ids, maps.attachment_renames,
                                                  rename));
      copy["created_at"] = std::string(copied_at);
      copy["updated_at"] = std::string(copied_at);
      kept.push_back(std::move(copy));
    }
    *selections = std::move(kept);
  }

  if (auto plans = metadata.find("plans"); plans != metadata.end() && plans->is_array()) {
    for (Json& plan : *plans) {
      if (!plan.is_object()) continue;
      if (auto id = plan.find("id"); id != plan.end() && id->is_string()) {
        if (auto mapped = maps.plan_id_map.find(id->get_ref<const std::string&>()); mapped != maps.plan_id_map.end())
          *id = mapped->second;
      }
      plan["owner_memo_id"] = std::string(copy_memo_id);
      if (auto selection = plan.find("selection_id"); selection != plan.end() && selection->is_string()) {
        auto mapped = maps.selection_id_map.find(selection->get_ref<const std::string&>());
        if (mapped == maps.selection_id_map.end()) return core::fail("Plan selection mapping missing");
        *selection = mapped->second;
      }
      plan["created_at"] = std::string(copied_at);
      plan["updated_at"] = std::string(copied_at);
      plan["completions"] = Json::array();
    }
  }

  metadata["links"] = Json::array();
  metadata["selectionLinks"] = Json::array();
  original = std::move(metadata);
  return {};
}

}  // namespace quillet::memos
